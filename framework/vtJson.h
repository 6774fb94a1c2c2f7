#pragma once
// TvtJson: what the rest of the system calls to turn entities and entity lists into
// JSON text and back. Members are the writable properties in declaration order, named
// after their columns, but for secrets (Sigiloso), which are never written; members
// are read back by column name, case ignored.

#include "vtJson.builders.h"

namespace vt {

class TvtJson {
public:
    // "null" for no object. Every caller of the system passes false for storeClassName.
    static QString ObjectToJsonString(const TvtEntidade* object, bool storeClassName = false);
    static QString ObjectToJsonString(const TEntityList* list, bool storeClassName = false);
    // "[]" for an empty list, else the entities joined by ", " between brackets.
    static QString ObjectListToJsonString(const TEntityList& list, bool storeClassName = false);
    // False, with the object untouched, for text that is no JSON object (an array for a
    // list). A value that cannot be stored raises "Erro no SetValue() da propriedade
    // [name]" CR LF cause; what was stored before it stays.
    static bool JsonToObject(const QString& json, TvtEntidade& object);
    static bool JsonToObject(const QString& json, TEntityList& list);
    // A new list with one entity per entry of a JSON array, each made by T's own
    // constructor; null for any other text, or when an entry is no object or holds a
    // value that cannot be stored: a caller never gets part of the array.
    template <typename T>
    static std::unique_ptr<TObjectList<T>> JsonToObjectList(const QString& json)
    {
        auto list = std::make_unique<TObjectList<T>>();
        try {
            if (!JsonToObject(json, *list))
                return nullptr;
        } catch (const Exception&) {
            return nullptr; // an entry that is no object, or a value that cannot be stored
        }
        return list;
    }
};

} // namespace vt
