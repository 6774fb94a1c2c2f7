#pragma once
// Mapping attributes: inert data that an entity's description carries. Names are kept as
// written; whoever uses them lower-cases them. Every decision exists once per side:
// Pg (the local PostgreSQL database) and My (the platform's MySQL database).

#include <QString>
#include <cstdint>
#include <vector>

namespace vt {

// Class attributes.

struct Tabela {
    QString NamePg;
    QString NameMy; // empty: the entity has no MySQL table
    QString Alias;  // table alias that qualifies the columns
};

struct RelacionamentoPg {
    QString Join; // joins appended after the table in PostgreSQL selects
};

struct RelacionamentoMy {
    QString Join;
};

// Property attributes.

struct Campo {
    QString NamePg;
    QString NameMy;
    QString AliasPg;
    QString AliasMy;
    QString JsonName;

    // A PostgreSQL table alias also qualifies the MySQL column when no MySQL alias is given.
    Campo(QString namePg, QString nameMy, QString aliasPg = QString(), QString aliasMy = QString(),
          QString jsonName = QString());
};

// Result-column alias; it counts only on a property that also has a Campo.
struct AliasCampo {
    QString Alias;
    explicit AliasCampo(QString alias) : Alias(std::move(alias)) {}
};

struct FormatField {
    int MaxSize = 0;   // maximum length of a text column
    int Precision = 0; // decimals of a float column
    int MinSize = 0;
    QString Mask;

    FormatField(int size, int precision) : MaxSize(size), Precision(precision) {}
    explicit FormatField(QString mask) : Mask(std::move(mask)) {}
    // MinSize from the first element, MaxSize from the last.
    static FormatField FromRange(const std::vector<int>& range);

    // MaxSize - Precision zeros, ".", Precision zeros: "000000.0000" for (10, 4).
    QString GetNumericMask() const;
};

// Flag attributes, combined with "|" (PKPg | AutoIncPG).
class Flags {
public:
    constexpr Flags() = default;
    constexpr explicit Flags(uint32_t bits) : bits_(bits) {}
    constexpr uint32_t bits() const { return bits_; }
    // True when every flag of `f` is set.
    constexpr bool has(Flags f) const { return (bits_ & f.bits_) == f.bits_ && f.bits_ != 0; }
    friend constexpr Flags operator|(Flags a, Flags b) { return Flags(a.bits_ | b.bits_); }
    friend constexpr bool operator==(Flags, Flags) = default;

private:
    uint32_t bits_ = 0;
};

inline constexpr Flags PKPg{1u << 0};             // (part of) the key in PostgreSQL
inline constexpr Flags PKMy{1u << 1};             // (part of) the key in MySQL
inline constexpr Flags FKPg{1u << 2};             // foreign key in PostgreSQL: 0 is written as NULL
inline constexpr Flags FKMy{1u << 3};
inline constexpr Flags IgnorePg{1u << 4};         // no column in PostgreSQL
inline constexpr Flags IgnoreMy{1u << 5};
inline constexpr Flags CampoJoinPg{1u << 6};      // column of a joined table: selected, never written
inline constexpr Flags CampoJoinMy{1u << 7};
inline constexpr Flags AutoIncPG{1u << 8};        // filled by the database on insert
inline constexpr Flags AutoIncMy{1u << 9};
inline constexpr Flags PfxPg{1u << 10};           // read as 8-bit text, byte for byte
inline constexpr Flags PfxMy{1u << 11};
inline constexpr Flags VazioNull{1u << 12};       // empty text is written as NULL
inline constexpr Flags DoubleZeroNull{1u << 13};  // float 0 is written as NULL
inline constexpr Flags BooleanFalseNull{1u << 14};// false is written as NULL
inline constexpr Flags FotoBytea{1u << 15};       // blob column read into the property as Base64 text
inline constexpr Flags Sigiloso{1u << 16};        // a secret (a password): never written to JSON, and
                                                  // blanked out of the message of a write that fails

} // namespace vt
