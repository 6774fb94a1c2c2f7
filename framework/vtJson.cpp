/*
 * Forwards every conversion to TvtJsonObject, in both directions, adapting only references to
 * pointers and the order of arguments.
 */
#include "vtJson.h"

namespace vt {

QString TvtJson::ObjectToJsonString(const TvtEntidade* object, bool storeClassName)
{
    return TvtJsonObject::ObjectToJson(object, storeClassName);
}

QString TvtJson::ObjectToJsonString(const TEntityList* list, bool storeClassName)
{
    return TvtJsonObject::ObjectToJson(list, storeClassName);
}

// Takes the list by reference, so this path has no null case, unlike the pointer overload above.
QString TvtJson::ObjectListToJsonString(const TEntityList& list, bool storeClassName)
{
    return TvtJsonObject::ObjectToJson(&list, storeClassName);
}

bool TvtJson::JsonToObject(const QString& json, TvtEntidade& object)
{
    return TvtJsonObject::JsonToObject(&object, json);
}

bool TvtJson::JsonToObject(const QString& json, TEntityList& list)
{
    return TvtJsonObject::JsonToObject(&list, json);
}

} // namespace vt
