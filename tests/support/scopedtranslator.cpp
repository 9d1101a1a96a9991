/*
 * Looks up translations in a hash keyed by context and source text, through a translator installed
 * with the application.
 */
#include "support/scopedtranslator.h"

#include <QCoreApplication>

namespace Gix {

namespace {

QString keyOf(const char* context, const char* source) {
    // Context `Menu` and source `Open` give `Menu\nOpen`, so equal sources in different contexts
    // stay apart.
    return QLatin1String(context) + QLatin1Char('\n') + QString::fromUtf8(source);
}

} // namespace

ScopedTranslator::ScopedTranslator(const QList<Translation>& translations)
    : translator(std::make_unique<Translator>()) {
    for (const Translation& translation : translations) {
        // A repeated context and source pair keeps its last text.
        translator->texts.insert(keyOf(translation.context, translation.source), translation.text);
    }
    QCoreApplication::installTranslator(translator.get());
}

ScopedTranslator::~ScopedTranslator() {
    QCoreApplication::removeTranslator(translator.get());
}

// An empty text tells Qt to try the next translator, and then the source.
QString ScopedTranslator::Translator::translate(const char* context, const char* sourceText, const char*,
                                                int) const {
    return texts.value(keyOf(context, sourceText));
}

} // namespace Gix
