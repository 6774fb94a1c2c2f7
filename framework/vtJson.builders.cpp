/*
 * Reads and writes JSON in two ways: as a tree of TJsonValue and TJsonData, and straight from
 * entities through their property lists. Text coming in passes TJsonParser, which fills a
 * TJsonData, and fillObject and fillList carry that tree into entities and lists. Entities going
 * out skip the tree: Writer appends to one string as it walks the properties. Both directions
 * share a member list per class, cached behind a mutex. Bad text is reported by false, an empty
 * optional or an Undefined tree, a value that a property refuses by an exception.
 */
#include "vtJson.builders.h"

#include "TextoAscii.h"
#include "vtJson.utils.h"
#include "vtRTTIHelper.h"

#include <QHash>
#include <charconv>
#include <cmath>
#include <mutex>
#include <string>

namespace vt {

namespace {

// Deeper input fails the parse instead of exhausting the stack.
constexpr int MaxDepth = 512;

const FormatSettings& jsonFs()
{
    return vtJsonFormatSettings();
}

// Raised where a list or child object should be filled from a plain value; the number in the text
// is the value's Type as an integer.
[[noreturn]] void noContainer(const TJsonValue& v)
{
    throw EvtJsonException(QStringLiteral("vtJsonVariantData.Data(%1<>JSONVariant)").arg(int(v.type())));
}

QString messageOf(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

// ------------------------------------------------------------------ text output

// Ascii: the form of texts sent to a peer, where only ASCII leaves, so the slash and
// every character above 127 are escaped too (\uXXXX of the UTF-16 unit).
template <bool Ascii>
void appendEscaped(QString& out, QStringView s)
{
    static const char hex[] = "0123456789ABCDEF";
    out += u'"';
    const char16_t* data = s.utf16();
    const qsizetype n = s.size();
    // Marks the first character not yet copied: plain stretches go out in one append and only an
    // escape breaks them, so a"b is written as a, then \", then b.
    qsizetype run = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = data[i];
        if (c >= 32 && c != u'"' && c != u'\\' && (!Ascii || (c != u'/' && c <= 127)))
            continue;
        out.append(QStringView(data + run, i - run));
        run = i + 1;
        switch (c) {
        case u'"': out += QLatin1String("\\\""); break;
        case u'\\': out += QLatin1String("\\\\"); break;
        case u'/': out += QLatin1String("\\/"); break;
        case 8: out += QLatin1String("\\b"); break;
        case 9: out += QLatin1String("\\t"); break;
        case 10: out += QLatin1String("\\n"); break;
        case 12: out += QLatin1String("\\f"); break;
        case 13: out += QLatin1String("\\r"); break;
        default: {
            const char esc[] = {'\\', 'u', hex[c >> 12], hex[(c >> 8) & 15], hex[(c >> 4) & 15], hex[c & 15]};
            out += QLatin1String(esc, 6);
        }
        }
    }
    out.append(QStringView(data + run, n - run));
    out += u'"';
}

void appendString(QString& out, QStringView s)
{
    appendEscaped<false>(out, s);
}

void appendStringAscii(QString& out, QStringView s)
{
    appendEscaped<true>(out, s);
}

void appendInt(QString& out, int64_t v)
{
    // The longest int64_t text has 20 characters, so to_chars cannot run out of room.
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    out += QLatin1String(buf, res.ptr - buf);
}

// General form, 15 significant digits, "." as separator. Infinities and NaN have no
// JSON form: they are written as null so the text stays readable.
void appendFloat(QString& out, double v)
{
    if (!std::isfinite(v))
        out += QLatin1String("null");
    else
        out += FloatToStr(v, jsonFs(), 15);
}

// A date text; 0 gives null where asked, else the empty string.
void appendDate(QString& out, double v, bool zeroIsNull)
{
    if (v == 0 && zeroIsNull) {
        out += QLatin1String("null");
        return;
    }
    appendString(out, DateTimeToIso8601(v));
}

// How a tree is written: the system's own form, or compact and ASCII only for a peer.
enum class Forma { Propria, Ascii };

void appendText(QString& out, QStringView s, Forma forma)
{
    if (forma == Forma::Ascii)
        appendStringAscii(out, s);
    else
        appendString(out, s);
}

// Declared ahead because trees recurse: appendData calls this for each entry, and this calls
// appendData for a nested tree.
void appendValue(QString& out, const TJsonValue& v, Forma forma = Forma::Propria);

void appendData(QString& out, const TJsonData& d, Forma forma = Forma::Propria)
{
    if (d.VKind() == TJsonData::TKind::Undefined) {
        out += QLatin1String("null");
        return;
    }
    const bool object = d.VKind() == TJsonData::TKind::Object;
    // Arrays in the system's own form put a blank after the comma, as in [1, 2]; objects, and both
    // kinds in the Ascii form, do not.
    const QLatin1String separator = object || forma == Forma::Ascii ? QLatin1String(",") : QLatin1String(", ");
    out += object ? u'{' : u'[';
    for (size_t i = 0; i < d.Values().size(); ++i) {
        if (i)
            out += separator;
        if (object) {
            appendText(out, d.Names()[i], forma);
            out += u':';
        }
        appendValue(out, d.Values()[i], forma);
    }
    out += object ? u'}' : u']';
}

void appendValue(QString& out, const TJsonValue& v, Forma forma)
{
    // A nested tree must not go through toVariant: that calls ToJson, which comes back here, and
    // the two would never end.
    const Variant value = v.type() == TJsonValue::Type::Data ? Variant() : v.toVariant();
    switch (v.type()) {
    case TJsonValue::Type::Null: out += QLatin1String("null"); break;
    case TJsonValue::Type::Boolean: out += value.toBool(jsonFs()) ? QLatin1String("true") : QLatin1String("false"); break;
    case TJsonValue::Type::Int64: appendInt(out, value.toInt64(jsonFs())); break;
    case TJsonValue::Type::Double: appendFloat(out, value.toDouble(jsonFs())); break;
    case TJsonValue::Type::String: appendText(out, value.toString(jsonFs()), forma); break;
    case TJsonValue::Type::DateTime: appendDate(out, value.toDateTime(jsonFs()).value, false); break;
    case TJsonValue::Type::Data: appendData(out, *v.data(), forma); break;
    }
}

// ------------------------------------------------------------------ parser

bool isWhite(char16_t c)
{
    // Wider than JSON's own four blanks: every code unit up to 32 counts.
    return c <= 32;
}

bool isNameStart(char16_t c)
{
    // A dollar sign may only start a bare name; isNameChar does not take it further on.
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u'$';
}

bool isNameChar(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

int hexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

} // namespace

// The reader's cursor over the text. Every failure answers false and leaves the
// container it was filling to be thrown away.
class TJsonParser {
public:
    // Keeps bare pointers into the text, so the text must outlive the parser.
    explicit TJsonParser(QStringView text) : p_(text.utf16()), end_(text.utf16() + text.size()) {}

    // The whole text is one value, with blanks around it at most.
    bool single(TJsonValue& out)
    {
        if (!value(out, 0))
            return false;
        // Anything but blanks after the value fails here, so "1 2" is refused.
        skipWhite();
        return p_ == end_;
    }

    // One value at the start (after blanks); it must be an object or an array.
    bool container(TJsonData& out)
    {
        skipWhite();
        if (p_ == end_ || (*p_ != u'{' && *p_ != u'['))
            return false;
        // Text after the closing bracket is not looked at. Depth starts at 1, so 512 nested levels
        // pass and the 513th fails in open.
        return *p_ == u'{' ? object(out, 1) : array(out, 1);
    }

private:
    void skipWhite()
    {
        while (p_ != end_ && isWhite(*p_))
            ++p_;
    }

    // Chooses the reader by the first character and, on success, leaves the cursor just past the
    // value; out is assigned only then. The caller passes its own depth, and only a nested
    // container raises it.
    bool value(TJsonValue& out, int depth)
    {
        skipWhite();
        if (p_ == end_)
            return false;
        switch (*p_) {
        case u'"': {
            QString s;
            if (!string(s))
                return false;
            out = TJsonValue(s);
            return true;
        }
        case u'{':
        case u'[': {
            TJsonData d;
            if (!(*p_ == u'{' ? object(d, depth + 1) : array(d, depth + 1)))
                return false;
            out = TJsonValue(std::move(d));
            return true;
        }
        case u't': return word(u"true", out, TJsonValue(true));
        case u'f': return word(u"false", out, TJsonValue(false));
        case u'n': return word(u"null", out, TJsonValue());
        default:
            // A number starts with a minus or a digit, so ".5" and "+5" are refused.
            if (*p_ == u'-' || (*p_ >= u'0' && *p_ <= u'9'))
                return number(out);
            return false;
        }
    }

    bool word(std::u16string_view w, TJsonValue& out, TJsonValue v)
    {
        // Only the word's own length is compared; in "nullx" the leftover x is refused by whoever
        // reads on.
        if (end_ - p_ < qsizetype(w.size()) || std::u16string_view(p_, w.size()) != w)
            return false;
        p_ += w.size();
        out = std::move(v);
        return true;
    }

    // Takes the longest run of number characters, then tries it whole as an int64_t and after that
    // as a double. 12 stays an integer, 12.5 becomes a double, and so does 9223372036854775808,
    // one past the int64_t range, at double precision. A run such as 1-2 fits neither and fails.
    bool number(TJsonValue& out)
    {
        const char16_t* start = p_;
        while (p_ != end_ && ((*p_ >= u'0' && *p_ <= u'9') || *p_ == u'-' || *p_ == u'+' || *p_ == u'.' ||
                              *p_ == u'e' || *p_ == u'E'))
            ++p_;
        // The run as Latin-1: anything but the characters above has stopped it.
        char small[64];
        std::string large;
        const size_t n = size_t(p_ - start);
        char* b = small;
        if (n >= sizeof small) {
            large.resize(n);
            b = large.data();
        }
        for (size_t k = 0; k < n; ++k)
            b[k] = char(start[k]);
        const char* e = b + n;
        int64_t i = 0;
        auto r = std::from_chars(b, e, i);
        if (r.ec == std::errc() && r.ptr == e) {
            out = TJsonValue(i);
            return true;
        }
        double d = 0;
        auto rd = std::from_chars(b, e, d);
        if (rd.ec == std::errc() && rd.ptr == e) {
            out = TJsonValue(d);
            return true;
        }
        return false;
    }

    // From the opening quote to past the closing one.
    bool string(QString& out)
    {
        ++p_;
        // Texts without a backslash are copied in one piece; the loop further down runs only from
        // the first backslash on.
        const char16_t* run = p_;
        while (p_ != end_ && *p_ != u'"' && *p_ != u'\\')
            ++p_;
        if (p_ == end_)
            return false;
        if (*p_ == u'"') {
            out = QString(reinterpret_cast<const QChar*>(run), p_ - run);
            ++p_;
            return true;
        }
        out = QString(reinterpret_cast<const QChar*>(run), p_ - run);
        while (p_ != end_) {
            const char16_t c = *p_++;
            if (c == u'"')
                return true;
            if (c != u'\\') {
                out += QChar(c);
                continue;
            }
            if (p_ == end_)
                return false;
            const char16_t e = *p_++;
            switch (e) {
            case u'b': out += QChar(8); break;
            case u'f': out += QChar(12); break;
            case u'n': out += QChar(10); break;
            case u'r': out += QChar(13); break;
            case u't': out += QChar(9); break;
            case u'u': {
                // Exactly four hexadecimal digits, or the text is not JSON.
                if (end_ - p_ < 4)
                    return false;
                int code = 0;
                for (int k = 0; k < 4; ++k) {
                    const int h = hexDigit(p_[k]);
                    if (h < 0)
                        return false;
                    code = code * 16 + h;
                }
                p_ += 4;
                out += QChar(char16_t(code));
                break;
            }
            default: out += QChar(e); break;
            }
        }
        return false;
    }

    // A quoted key followed by ":", or a bare name followed directly by ":" or "=".
    bool key(QString& out, size_t index)
    {
        // object() has made sure the text is not at its end before this reads a character.
        if (*p_ == u'"') {
            if (!string(out))
                return false;
            skipWhite();
            if (p_ == end_ || *p_ != u':')
                return false;
        } else {
            if (!isNameStart(*p_))
                return false;
            const char16_t* start = p_++;
            while (p_ != end_ && isNameChar(*p_))
                ++p_;
            if (p_ == end_ || (*p_ != u':' && *p_ != u'='))
                return false;
            out = QString(reinterpret_cast<const QChar*>(start), p_ - start);
        }
        ++p_;
        intern(out, index);
        return true;
    }

    // Lists of one class repeat the same keys in the same places: share their text.
    void intern(QString& name, size_t index)
    {
        // The index is the member's place in its own object, and one table serves all depths. On a
        // match the QString takes over the buffer already held; a different key at that place
        // merely replaces it, which costs sharing but not correctness.
        if (index >= recentKeys_.size())
            recentKeys_.resize(index + 1);
        QString& recent = recentKeys_[index];
        if (recent == name)
            name = recent;
        else
            recent = name;
    }

    // Past the opening bracket; `more` tells whether entries follow before the closing one.
    bool open(char16_t close, int depth, bool& more)
    {
        if (depth > MaxDepth)
            return false;
        ++p_;
        skipWhite();
        // At the end of the text more stays true, and the failure comes from the entry that is
        // then looked for.
        more = !(p_ != end_ && *p_ == close);
        if (!more)
            ++p_;
        return true;
    }

    // After an entry: "," asks for another, the closing bracket ends the container.
    bool separator(char16_t close, bool& more)
    {
        skipWhite();
        if (p_ == end_ || (*p_ != u',' && *p_ != close))
            return false;
        // A comma promises another entry, so "[1,]" fails at the bracket.
        more = *p_++ == u',';
        return true;
    }

    bool object(TJsonData& out, int depth)
    {
        out.kind_ = TJsonData::TKind::Object;
        bool more = false;
        if (!open(u'}', depth, more))
            return false;
        while (more) {
            skipWhite();
            QString name;
            TJsonValue v;
            if (p_ == end_ || !key(name, out.names_.size()) || !value(v, depth))
                return false;
            // A repeated name is kept twice: NameIndex then finds the first, while fillObject
            // works through both in order, so the later one is applied last.
            out.names_.push_back(std::move(name));
            out.values_.push_back(std::move(v));
            if (!separator(u'}', more))
                return false;
        }
        return true;
    }

    bool array(TJsonData& out, int depth)
    {
        out.kind_ = TJsonData::TKind::Array;
        bool more = false;
        if (!open(u']', depth, more))
            return false;
        while (more) {
            TJsonValue v;
            if (!value(v, depth))
                return false;
            out.values_.push_back(std::move(v));
            if (!separator(u']', more))
                return false;
        }
        return true;
    }

    const char16_t* p_;
    const char16_t* end_;
    std::vector<QString> recentKeys_;
};

// ------------------------------------------------------------------ TJsonValue

TJsonValue::Box::Box(const Box& o) : p(o.p ? std::make_unique<TJsonData>(*o.p) : nullptr) {}

// Copies the whole tree. The new copy is finished before the old tree is released, so the source
// may lie inside the tree being replaced.
TJsonValue::Box& TJsonValue::Box::operator=(const Box& o)
{
    if (this != &o)
        p = o.p ? std::make_unique<TJsonData>(*o.p) : nullptr;
    return *this;
}

// Defined here because unique_ptr needs the complete TJsonData to delete it.
TJsonValue::Box::~Box() = default;

TJsonValue::TJsonValue(TJsonData data) : v_(Box(std::make_unique<TJsonData>(std::move(data)))) {}

// Null for every value that is no object or array; callers use that as the test.
const TJsonData* TJsonValue::data() const
{
    const Box* b = std::get_if<Box>(&v_);
    return b ? b->p.get() : nullptr;
}

TJsonData* TJsonValue::data()
{
    Box* b = std::get_if<Box>(&v_);
    return b ? b->p.get() : nullptr;
}

// The plain content, without quotes or escapes for a string; numbers, truth values and trees give
// their JSON text, so 5 gives "5", and null gives an empty text.
QString TJsonValue::toText() const
{
    switch (type()) {
    case Type::Null: return QString();
    case Type::String: return std::get<QString>(v_);
    case Type::DateTime: return DateTimeToIso8601(std::get<TDateTime>(v_));
    default: return ToJson();
    }
}

QString TJsonValue::ToJson() const
{
    QString out;
    appendValue(out, *this);
    return out;
}

std::optional<TJsonValue> TJsonValue::FromJson(const QString& json)
{
    TJsonValue value;
    if (!TJsonParser(json).single(value))
        return std::nullopt;
    return value;
}

Variant TJsonValue::toVariant() const
{
    switch (type()) {
    case Type::Null: return Variant::null();
    case Type::Boolean: return Variant(std::get<bool>(v_));
    case Type::Int64: return Variant(std::get<int64_t>(v_));
    case Type::Double: return Variant(std::get<double>(v_));
    case Type::String: return Variant(std::get<QString>(v_));
    case Type::DateTime: return Variant(std::get<TDateTime>(v_));
    // A tree is handed over as its JSON text.
    case Type::Data: return Variant(ToJson());
    }
    return Variant();
}

TJsonValue TJsonValue::Member(const QString& name) const
{
    const TJsonData* d = data();
    const int i = d ? d->NameIndex(name) : -1;
    // A missing name, a value that is no tree and a stored null all give the same null value. The
    // result is a copy; changes to it do not reach the tree.
    return i < 0 ? TJsonValue() : d->Values()[size_t(i)];
}

void TJsonValue::SetValue(const QString& name, TJsonValue value)
{
    TJsonData* d = data();
    if (!d)
        throw EvtJsonException(QStringLiteral("Unexpected Value[] access"));
    d->SetValue(name, std::move(value));
}

// ------------------------------------------------------------------ TJsonData

void TJsonData::Init()
{
    // Undefined is open to both kinds: the first AddNameValue makes it an object, the first
    // AddValue an array.
    kind_ = TKind::Undefined;
    names_.clear();
    values_.clear();
}

void TJsonData::Init(const QString& json)
{
    // An unreadable text leaves the kind Undefined, which ToObject answers with false.
    if (!FromJson(json) && json.trimmed() == u"null")
        kind_ = TKind::Object; // "null" fills nothing, and that is no failure
}

void TJsonData::InitFrom(std::vector<TJsonValue> values)
{
    Init();
    // Set even for no values, so an empty list is written as [] and not as null.
    kind_ = TKind::Array;
    values_ = std::move(values);
}

// Names and values are parallel vectors: entry i of one belongs to entry i of the other. The name
// is not checked for duplicates; SetValue is the call that replaces.
void TJsonData::AddNameValue(const QString& name, TJsonValue value)
{
    if (kind_ == TKind::Array)
        throw EvtJsonException(QStringLiteral("AddNameValue(%1) over array").arg(name));
    kind_ = TKind::Object;
    names_.push_back(name);
    values_.push_back(std::move(value));
}

void TJsonData::AddValue(TJsonValue value)
{
    if (kind_ == TKind::Object)
        throw EvtJsonException(QStringLiteral("AddValue() over object"));
    kind_ = TKind::Array;
    values_.push_back(std::move(value));
}

bool TJsonData::FromJson(const QString& json)
{
    // The old content goes even when the text fails; parsing into a local keeps a half-read tree
    // out of this object.
    Init();
    TJsonData parsed;
    if (!TJsonParser(json).container(parsed))
        return false;
    *this = std::move(parsed);
    return true;
}

// Linear search with exact case; the first of equal names answers.
int TJsonData::NameIndex(const QString& name) const
{
    for (size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == name)
            return int(i);
    return -1;
}

// On an Undefined tree this ends in AddNameValue, which turns it into an object.
void TJsonData::SetValue(const QString& name, TJsonValue value)
{
    if (name.isEmpty())
        throw EvtJsonException(QStringLiteral("Unexpected Value['']"));
    if (kind_ == TKind::Array)
        throw EvtJsonException(QStringLiteral("Unexpected Value[] access"));
    const int i = NameIndex(name);
    if (i >= 0)
        values_[size_t(i)] = std::move(value);
    else
        AddNameValue(name, std::move(value));
}

QString TJsonData::ToJson() const
{
    QString out;
    appendData(out, *this);
    return out;
}

QString TJsonData::ToJsonAscii() const
{
    QString out;
    appendData(out, *this, Forma::Ascii);
    return out;
}

// Points into the vector of values, so the next added or removed entry may invalidate it; null
// when the name is missing.
TJsonValue* TJsonData::Find(const QString& name)
{
    const int i = NameIndex(name);
    return i < 0 ? nullptr : &values_[size_t(i)];
}

bool TJsonData::RemoveName(const QString& name)
{
    const int i = NameIndex(name);
    if (i < 0)
        return false;
    names_.erase(names_.begin() + i);
    values_.erase(values_.begin() + i);
    return true;
}

// ------------------------------------------------------------------ member lists

namespace {

struct TPropMeta {
    const PropInfo* Prop;
    QString NomeJson; // the key as a JSON string and the colon
    ValueKind Kind;
    QString Lookup;   // the name GetPropriedade knows the property by, lower-cased
    bool Canonical;   // GetPropriedade answers this property for Lookup
};

struct ClassMeta {
    std::vector<TPropMeta> members; // writable properties but secrets, in declaration order
};

// Keeps pointers to the class's PropInfo objects, so these must live as long as the cached list.
std::shared_ptr<const ClassMeta> buildMeta(const ClassInfo& cls)
{
    auto meta = std::make_shared<ClassMeta>();
    for (const PropInfo& p : cls.properties()) {
        if (!p.writable() || p.has(Sigiloso))
            continue;
        QString key;
        appendString(key, JsonName(p));
        key += u':';
        QString lookup = aAliasCampo(p);
        // The alias comes first; a property without one is looked up by its lower-cased field
        // name.
        if (lookup.isEmpty())
            lookup = plat::LowerAscii(FieldNamePg(p));
        // Should two properties answer to the same name, only the one GetPropriedade returns may
        // take the shortcut in memberProperty, so both ways agree.
        const bool canonical = GetPropriedade(cls, lookup) == &p;
        meta->members.push_back({&p, key, p.kind(), lookup, canonical});
    }
    return meta;
}

// FMetaCache and FMetaLock: a missing list is built outside the lock; two threads may
// build the same one, and the later store wins with an equal list.
std::shared_ptr<const ClassMeta> metaOf(const ClassInfo& cls)
{
    static std::mutex FMetaLock;
    static QHash<const ClassInfo*, std::shared_ptr<const ClassMeta>> FMetaCache;
    {
        std::lock_guard lock(FMetaLock);
        const auto it = FMetaCache.constFind(&cls);
        if (it != FMetaCache.cend())
            return *it;
    }
    std::shared_ptr<const ClassMeta> built = buildMeta(cls);
    std::lock_guard lock(FMetaLock);
    FMetaCache.insert(&cls, built);
    return built;
}

// The list of the class met last, so a list of one class asks the cache once.
class MetaMemo {
public:
    const ClassMeta& of(const ClassInfo& cls)
    {
        if (&cls != cls_) {
            // Fetched before cls_ changes: if metaOf throws, class and list still match.
            meta_ = metaOf(cls);
            cls_ = &cls;
        }
        return *meta_;
    }

private:
    const ClassInfo* cls_ = nullptr;
    std::shared_ptr<const ClassMeta> meta_;
};

// ------------------------------------------------------------------ writer

class Writer {
public:
    explicit Writer(bool storeClassName) : storeClassName_(storeClassName) {}

    // Appends one entity with its members in list order, descending into children. Each member
    // ends with a comma, and the last comma is overwritten by the brace, so {"a":1, becomes
    // {"a":1}; with nothing to write the result is {}.
    void object(const TvtEntidade* e)
    {
        if (!e) {
            out += QLatin1String("null");
            return;
        }
        const ClassInfo& cls = e->classInfo();
        out += u'{';
        if (storeClassName_) {
            out += QLatin1String("\"ClassName\":");
            appendString(out, cls.name());
            out += u',';
        }
        for (const TPropMeta& m : memo_.of(cls).members) {
            out += m.NomeJson;
            // Each level adds its own property to the message, so an error in a child names the
            // path from the outer property inwards.
            try {
                value(*m.Prop, *e);
            } catch (const std::exception& ex) {
                throw Exception(QStringLiteral("Erro no GetValue() da propriedade [") + m.Prop->name() +
                                QStringLiteral("]\r\n") + messageOf(ex));
            }
            out += u',';
        }
        if (out.endsWith(u','))
            out.back() = u'}';
        else
            out += u'}';
    }

    void list(const TEntityList* l)
    {
        if (!l) {
            out += QLatin1String("null");
            return;
        }
        out += u'[';
        for (qsizetype i = 0; i < l->size(); ++i) {
            if (i)
                out += QLatin1String(", ");
            object(&l->at(i));
        }
        out += u']';
    }

    QString out;

private:
    // Containers recurse into list and object, which write null for a missing child; the rest goes
    // through its Variant.
    void value(const PropInfo& p, const TvtEntidade& e)
    {
        // Children are reached through the entity; reading them changes nothing.
        TvtEntidade& owner = const_cast<TvtEntidade&>(e);
        switch (p.kind()) {
        case ValueKind::ObjectList:
        case ValueKind::ObjectListRef: list(p.list(owner)); return;
        case ValueKind::Object: object(p.object(owner)); return;
        default: scalar(p.kind(), p.getValue(e)); return;
        }
    }

    // Switches on the property's declared kind, not on what the Variant holds. Kinds without a
    // case of their own are treated as Nullables, which come back in with the kind they wrap.
    void scalar(ValueKind kind, const Variant& v)
    {
        const FormatSettings& fs = jsonFs();
        switch (kind) {
        case ValueKind::Int32:
        case ValueKind::Int64: appendInt(out, v.toInt64(fs)); return;
        case ValueKind::Boolean: out += v.toBool(fs) ? QLatin1String("true") : QLatin1String("false"); return;
        case ValueKind::Date:
        case ValueKind::Time:
        case ValueKind::DateTime: appendDate(out, v.toDouble(fs), true); return;
        case ValueKind::Double:
        case ValueKind::Currency: appendFloat(out, v.toDouble(fs)); return;
        case ValueKind::String: appendString(out, v.toString(fs)); return;
        case ValueKind::Blob: {
            TBlob blob;
            blob.SetBytes(v.toBytes());
            appendString(out, blob.ToBytesString());
            return;
        }
        default: break;
        }
        // A Nullable: null when empty; a held date 0 is the empty date text.
        if (v.isNull()) {
            out += QLatin1String("null");
            return;
        }
        // Dates do not recurse: the case above writes 0 as null, which would make a held 0 look
        // like an empty Nullable.
        const ValueKind inner = NullableInnerKind(kind);
        if (inner == ValueKind::Date || inner == ValueKind::Time || inner == ValueKind::DateTime)
            appendDate(out, v.toDouble(fs), false);
        else
            scalar(inner, v);
    }

    bool storeClassName_;
    MetaMemo memo_;
};

// ------------------------------------------------------------------ reader

bool fillObject(const TJsonData& d, TvtEntidade& object, MetaMemo& memo);
bool fillList(const TJsonData& d, TEntityList& list, MetaMemo& memo);

bool isBlankText(const TJsonValue& v)
{
    return v.type() == TJsonValue::Type::String && v.toText().isEmpty();
}

// Stores a member's value, converted by the rules of the property's type.
void setProperty(const PropInfo& p, TvtEntidade& e, const TJsonValue& v, MetaMemo& memo)
{
    const FormatSettings& fs = jsonFs();
    switch (p.kind()) {
    case ValueKind::Int32:
    case ValueKind::Int64:
        // A null or an empty text leaves the number as it was; for Double and Currency a null
        // stores 0 instead.
        if (!v.isNull() && !isBlankText(v))
            p.setValue(e, v.toVariant());
        return;
    // A number, truth value or tree is stored as its JSON text, a null as the empty text.
    case ValueKind::String: p.setValue(e, Variant(v.toText())); return;
    case ValueKind::Boolean: p.setValue(e, Variant(v.toVariant().toBool(fs))); return;
    case ValueKind::Date:
    case ValueKind::Time:
    case ValueKind::DateTime:
        p.setValue(e, Variant(v.isNull() ? TDateTime() : Iso8601ToDateTime(v.toText())));
        return;
    case ValueKind::Double:
    case ValueKind::Currency: p.setValue(e, Variant(v.isNull() ? 0.0 : v.toVariant().toDouble(fs))); return;
    case ValueKind::Blob: SetBlobBase64(p, e, v.toText()); return;
    case ValueKind::ObjectList:
    case ValueKind::ObjectListRef:
        // A property without a list is passed over. With one, a plain value or null raises, a tree
        // that is no array leaves the list as it was, and an array's entries are added to it.
        if (TEntityList* l = p.list(e)) {
            if (!v.data())
                noContainer(v);
            fillList(*v.data(), *l, memo);
        }
        return;
    case ValueKind::Object:
        if (TvtEntidade* o = p.object(e)) {
            if (!v.data())
                noContainer(v);
            fillObject(*v.data(), *o, memo);
        }
        return;
    default: SetValueNullable(p, e, v.toVariant()); return;
    }
}

// The property for the i-th member: the one written at that place when the name fits
// (what this writer produces), else the lookup by column name.
const PropInfo* memberProperty(const ClassInfo& cls, const ClassMeta& meta, size_t i, const QString& name)
{
    // Names that stand elsewhere, for instance one place later because ClassName comes first, fail
    // the comparison and go to the lookup by name.
    if (i < meta.members.size()) {
        const TPropMeta& m = meta.members[i];
        if (m.Canonical && plat::SameTextAscii(name, m.Lookup))
            return m.Prop;
    }
    return GetPropriedade(cls, name);
}

bool fillObject(const TJsonData& d, TvtEntidade& object, MetaMemo& memo)
{
    if (d.VKind() != TJsonData::TKind::Object)
        return false;
    const ClassInfo& cls = object.classInfo();
    for (size_t i = 0; i < d.Names().size(); ++i) {
        // The memo is asked anew for each member, since filling a child may have moved it to the
        // child's class.
        const PropInfo* p = memberProperty(cls, memo.of(cls), i, d.Names()[i]);
        // Names the class does not know are skipped, so a text with extra members still loads.
        if (!p)
            continue;
        try {
            setProperty(*p, object, d.Values()[i], memo);
        } catch (const std::exception& ex) {
            throw Exception(ErroSetValue(*p, messageOf(ex)));
        }
    }
    return true;
}

// Entries are appended to what the list holds, each made by its class's constructor.
bool fillList(const TJsonData& d, TEntityList& list, MetaMemo& memo)
{
    if (d.VKind() != TJsonData::TKind::Array)
        return false;
    for (const TJsonValue& v : d.Values()) {
        if (!v.data())
            noContainer(v);
        std::unique_ptr<TvtEntidade> element = list.elementClass().create();
        if (!fillObject(*v.data(), *element, memo))
            return false;
        // Appended only once filled; if a later entry fails, the ones before it stay in the list.
        list.append(std::move(element));
    }
    return true;
}

} // namespace

bool TJsonData::ToObject(TvtEntidade& object) const
{
    MetaMemo memo;
    return fillObject(*this, object, memo);
}

bool TJsonData::ToObject(TEntityList& list) const
{
    MetaMemo memo;
    return fillList(*this, list, memo);
}

// ------------------------------------------------------------------ TvtJsonObject

QString TvtJsonObject::ObjectToJson(const TvtEntidade* object, bool storeClassName)
{
    // A failing property throws out of here, so a half-written text never reaches the caller.
    Writer w(storeClassName);
    w.object(object);
    return w.out;
}

QString TvtJsonObject::ObjectToJson(const TEntityList* list, bool storeClassName)
{
    Writer w(storeClassName);
    w.list(list);
    return w.out;
}

// False for a null target, an unreadable text or a text that is no object; properties set before
// an exception keep their new values.
bool TvtJsonObject::JsonToObject(TvtEntidade* object, const QString& json)
{
    if (!object)
        return false;
    TJsonData d;
    d.Init(json);
    return d.ToObject(*object);
}

bool TvtJsonObject::JsonToObject(TEntityList* list, const QString& json)
{
    if (!list)
        return false;
    TJsonData d;
    d.Init(json);
    return d.ToObject(*list);
}

// An unreadable text gives no error here but a tree of kind Undefined, which is written as null.
TJsonValue TvtJsonObject::JsonVariant(const QString& json)
{
    TJsonData d;
    d.Init(json);
    return TJsonValue(std::move(d));
}

TJsonValue TvtJsonObject::JsonVariant(std::vector<TJsonValue> values)
{
    TJsonData d;
    d.InitFrom(std::move(values));
    return TJsonValue(std::move(d));
}

// Quotes and escapes in the system's own form: the slash and non-ASCII characters stay as they
// are.
QString TvtJsonObject::StringToJson(const QString& text)
{
    QString out;
    appendString(out, text);
    return out;
}

QString TvtJsonObject::ValueToJson(const TJsonValue& value)
{
    return value.ToJson();
}

} // namespace vt
