/*
 * Works out the derived parts of the mapping attributes: the MySQL alias, the sizes from a range
 * and the numeric mask.
 */
#include "vtAtributo.h"

namespace vt {

Campo::Campo(QString namePg, QString nameMy, QString aliasPg, QString aliasMy, QString jsonName)
    : NamePg(std::move(namePg)), NameMy(std::move(nameMy)), AliasPg(std::move(aliasPg)),
      AliasMy(std::move(aliasMy)), JsonName(std::move(jsonName))
{
    if (!AliasPg.isEmpty() && AliasMy.isEmpty())
        AliasMy = AliasPg;
}

FormatField FormatField::FromRange(const std::vector<int>& range)
{
    FormatField f(0, 0);
    if (!range.empty()) {
        f.MinSize = range.front();
        f.MaxSize = range.back();
    }
    return f;
}

QString FormatField::GetNumericMask() const
{
    // qMax stops a negative count, so size 2 with precision 4 gives ".0000".
    return QString(qMax(0, MaxSize - Precision), u'0') + u'.' + QString(qMax(0, Precision), u'0');
}

} // namespace vt
