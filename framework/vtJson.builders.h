#pragma once
// The JSON engine: the tree the reader parses into (TJsonData holding TJsonValue
// entries, members in text order with duplicates kept), and the writer and reader of
// entities and entity lists (TvtJsonObject). The system fixes member order, number
// text and escapes, so Qt's JSON classes are not used here.

#include "vtEntidade.h"
#include "vtException.h"

#include <QString>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace vt {

// Structural errors of the reader and misuse of a container.
class EvtJsonException : public Exception { using Exception::Exception; };

class TJsonData;

// One entry of a container: null, a truth value, a 64-bit integer, a double, a text,
// a date a caller stored, or a nested container.
class TJsonValue {
public:
    enum class Type { Null, Boolean, Int64, Double, String, DateTime, Data };

    TJsonValue() = default;
    TJsonValue(bool v) : v_(v) {}
    TJsonValue(int64_t v) : v_(v) {}
    TJsonValue(int v) : v_(int64_t(v)) {}
    TJsonValue(double v) : v_(v) {}
    TJsonValue(const QString& v) : v_(v) {}
    TJsonValue(const char* utf8) : v_(QString::fromUtf8(utf8)) {}
    TJsonValue(TDateTime v) : v_(v) {}
    TJsonValue(TJsonData data);

    Type type() const { return Type(v_.index()); }
    bool isNull() const { return type() == Type::Null; }
    // The nested container, or null for any other value.
    const TJsonData* data() const;
    TJsonData* data();

    // Its text: a string as it is, null as the empty text, anything else in its JSON form.
    QString toText() const;
    QString ToJson() const;
    // The one value the whole text holds (a container or a plain value, blanks around
    // it allowed); none for anything else, text after the value included.
    static std::optional<TJsonValue> FromJson(const QString& json);
    // Null, Boolean, Int64, Double, String or DateTime; a container as its JSON text.
    Variant toVariant() const;
    // A container's first member of that name (exact case), or null.
    TJsonValue Member(const QString& name) const;
    // Replaces or adds a member of a container; raises for any other value.
    void SetValue(const QString& name, TJsonValue value);

private:
    // Copies deeply, so a value owns its tree.
    struct Box {
        std::unique_ptr<TJsonData> p;
        Box() = default;
        explicit Box(std::unique_ptr<TJsonData> d) : p(std::move(d)) {}
        Box(const Box& o);
        Box& operator=(const Box& o);
        Box(Box&&) noexcept = default;
        Box& operator=(Box&&) noexcept = default;
        ~Box();
    };
    std::variant<std::monostate, bool, int64_t, double, QString, TDateTime, Box> v_;
};

class TJsonData {
public:
    enum class TKind { Undefined, Object, Array };

    TJsonData() = default;

    // Empty and undefined.
    void Init();
    // Parsed from the text; undefined for text that is no object or array, except that
    // the text null is an object without members.
    void Init(const QString& json);
    // An array of the given values.
    void InitFrom(std::vector<TJsonValue> values);
    void Clear() { Init(); }
    // On an undefined container these make it an object or an array.
    void AddNameValue(const QString& name, TJsonValue value);
    void AddValue(TJsonValue value);
    // True when the text starts with an object or an array; what follows it is ignored.
    // Malformed text leaves the container undefined.
    bool FromJson(const QString& json);

    TKind VKind() const { return kind_; }
    int Count() const { return kind_ == TKind::Undefined ? 0 : int(values_.size()); }
    // Exact case, first match; -1 when absent.
    int NameIndex(const QString& name) const;
    // Replaces the first member of that name or appends one.
    void SetValue(const QString& name, TJsonValue value);
    // Removes the first member of that name (exact case); false when there is none.
    bool RemoveName(const QString& name);
    const std::vector<QString>& Names() const { return names_; }
    const std::vector<TJsonValue>& Values() const { return values_; }
    // Entries to change in place: the first member of that name (exact case, null when
    // absent), or the i-th entry of the container.
    TJsonValue* Find(const QString& name);
    TJsonValue& At(size_t i) { return values_.at(i); }
    QString ToJson() const;
    // The compact form a peer is sent: no blanks outside texts, and only ASCII, the
    // slash written as \/ and every character above 127 as \uXXXX of its UTF-16 unit
    // (one beyond U+FFFF as two), besides the escapes ToJson writes.
    QString ToJsonAscii() const;

    // Fills an entity from an object (members found by column name, case ignored) and
    // answers true; false for anything else. A list is appended to from an array.
    bool ToObject(TvtEntidade& object) const;
    bool ToObject(TEntityList& list) const;

private:
    friend class TJsonParser;
    TKind kind_ = TKind::Undefined;
    std::vector<QString> names_;
    std::vector<TJsonValue> values_;
};

// The engine behind TvtJson. A class's member list (keys already quoted, writable
// properties in declaration order) is built once per run and shared by all threads.
class TvtJsonObject {
public:
    // "null" for no object.
    static QString ObjectToJson(const TvtEntidade* object, bool storeClassName);
    static QString ObjectToJson(const TEntityList* list, bool storeClassName);
    // False, with the object untouched, for malformed text; failures to store a value
    // raise "Erro no SetValue() da propriedade [name]" CR LF cause.
    static bool JsonToObject(TvtEntidade* object, const QString& json);
    static bool JsonToObject(TEntityList* list, const QString& json);
    static TJsonValue JsonVariant(const QString& json);
    static TJsonValue JsonVariant(std::vector<TJsonValue> values);
    static QString StringToJson(const QString& text);
    static QString ValueToJson(const TJsonValue& value);
};

} // namespace vt
