#include "GixPrivate/appcontextimpl.h"

namespace Gix {

namespace {

// Constructed during static initialisation of this translation unit, which
// every executable pulls in through getApplicationContext().
AppContextImpl* const applicationContext = AppContextImpl::getApplicationContext();

} // namespace

AppContextImpl::AppContextImpl() {
    AppContext::instance = this;
}

AppContextImpl::~AppContextImpl() {
    if (AppContext::instance == this) {
        AppContext::instance = nullptr;
    }
}

AppContextImpl* AppContextImpl::getApplicationContext() {
    static AppContextImpl context;
    return &context;
}

} // namespace Gix
