/*
 * Parses the argument list in one pass into an ordered list of name and value pairs, which lookups
 * then scan from front to back. Positional arguments are kept in the same list with an empty name,
 * and repeated options each keep their own entry.
 */
#include "GixCore/globals/cmdlineregistry.h"

namespace Gix {

namespace {

// "--name" or "--name=value": the third character must be a letter.
bool isLongOption(const QString& argument) {
    return argument.length() >= 3 && argument.startsWith(QLatin1String("--")) && argument.at(2).isLetter();
}

// "-name": the second character must be a letter, so "-5" is positional.
bool isShortOption(const QString& argument) {
    return argument.length() >= 2 && argument.startsWith(QLatin1Char('-')) && argument.at(1).isLetter();
}

} // namespace

CMDLineRegistry::CMDLineRegistry(const QStringList& arguments) {
    for (int i = 0; i < arguments.size(); i++) {
        const QString& argument = arguments.at(i);
        Parameter parameter;
        if (isLongOption(argument)) {
            // Splits at the first '=', so "--a=b=c" gives the name "a" and the value "b=c".
            const int equalsAt = argument.indexOf(QLatin1Char('='));
            if (equalsAt < 0) {
                parameter.name = argument.mid(2);
            } else {
                parameter.name = argument.mid(2, equalsAt - 2);
                parameter.value = argument.mid(equalsAt + 1);
            }
        } else if (isShortOption(argument)) {
            parameter.name = argument.mid(1);
            const QString next = i + 1 < arguments.size() ? arguments.at(i + 1) : QString();
            // The next argument becomes the value unless it looks like an option itself: "-n -5"
            // gives "n" the value "-5", while "-n -m" leaves "n" without one.
            if (!isLongOption(next) && !isShortOption(next)) {
                parameter.value = next;
                if (!next.isEmpty()) {
                    i++;
                }
            }
        } else {
            parameter.value = argument;
        }
        parameters.append(parameter);
    }
}

// The index counts parsed entries, not arguments: "-n 3" takes one place. A missing name and an
// option without a value both give an empty string.
QString CMDLineRegistry::getParameterValue(const QString& name, int startIndex) const {
    for (int i = qMax(0, startIndex); i < parameters.size(); i++) {
        if (parameters.at(i).name == name) {
            return parameters.at(i).value;
        }
    }
    return QString();
}

} // namespace Gix
