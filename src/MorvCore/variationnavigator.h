#pragma once

#include <QObject>
#include <QString>

#include "MorvCore/variantrowselection.h"

namespace Gix {

// The docked table through which the user browses the current session. The
// session tasks tell it when the context's session changes; they call it on
// the GUI thread and only when the context publishes one. The widget-owning
// implementation lives in the GUI (VariationNavigatorImpl), so that this
// library and the command-line tool never depend on widgets.
class VariationNavigator : public QObject {
    Q_OBJECT
public:
    ~VariationNavigator() override;

    // A session file named `sessionName` is about to be opened, after the
    // open session, if any, has closed; onSessionLoaded() or
    // onSessionLoadFailed() follows. Nothing by default.
    virtual void onSessionLoading(const QString& sessionName);
    // The load announced by onSessionLoading() opened no session. Nothing by
    // default.
    virtual void onSessionLoadFailed();
    // The context's session has just been set to a newly loaded session.
    virtual void onSessionLoaded() = 0;
    // The context's session, if any, is about to be destroyed: it is still
    // readable during this call and gone right after it.
    virtual void onSessionClosed() = 0;
    // The stored name of the filter whose rows the table shows (what an
    // export of the view writes); "Default", every SNP, before the table
    // has one.
    virtual QString getCurrentFilterName() const;
    // The table's sort order, without rows: every row. Table order before
    // the table has one.
    virtual VariantRowSelection getCurrentOrder() const;

protected:
    explicit VariationNavigator(QObject* parent = nullptr);
};

} // namespace Gix
