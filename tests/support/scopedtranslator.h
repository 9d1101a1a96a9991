#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QTranslator>

#include <memory>

namespace Gix {

// The application's texts in another language, for the lifetime of this
// object: each source text of a context that `translations` lists is shown
// as its translation, every other text stays as it is.
class ScopedTranslator {
public:
    struct Translation {
        const char* context;
        const char* source;
        QString text;
    };

    explicit ScopedTranslator(const QList<Translation>& translations);
    ~ScopedTranslator();

private:
    class Translator : public QTranslator {
    public:
        QString translate(const char* context, const char* sourceText, const char* disambiguation,
                          int n) const override;
        // Installed as a translator that has texts.
        bool isEmpty() const override { return false; }

        QHash<QString, QString> texts;
    };

    std::unique_ptr<Translator> translator;
};

} // namespace Gix
