#pragma once
// Letter case by ASCII rules: SQL names and keywords are compared this way, the same
// whatever the process locale and whatever other letters the text holds. Where the
// text is free and any letter's case counts, QString::toLower is the right tool.
#include <QString>
#include <QStringView>

namespace plat {

// The text with A-Z lowered and every other character kept.
QString LowerAscii(QString text);
// Equal once A-Z are lowered on both sides.
bool SameTextAscii(QStringView a, QStringView b);
// The text without blanks and control characters (U+0000 to U+0020) at either end,
// as the shop's programs trim; other spaces (U+00A0, U+2003, ...) stay.
QString Apara(QStringView text);
// ASCII digits after an optional sign, blanks around ignored: a whole number, however
// long (one too wide for an integer type is still a number, not text).
bool InteiroAscii(QStringView text);

}
