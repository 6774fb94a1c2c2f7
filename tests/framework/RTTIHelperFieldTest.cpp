// Dataset fields into properties, with the fields of real result rows of both servers.
#include "vtRTTIHelper.h"

#include "DBComponents.h"
#include "TestDatabases.h"

#include <gtest/gtest.h>

using namespace vt;

namespace {

// Runs one select of literal values on a real server and feeds single columns to cSetValue, each
// into a new entity of this class. The property is then read back as a Variant and turned into a
// text of type and value, which is compared with the table of cases. The values set here matter: a
// column that must leave a property alone is recognised by the value the constructor gave. The
// side chooses the server and is also passed to the conversion, so the two always agree.
class TCampoTeste : public TvtEntidade {
    VT_ENTITY(TCampoTeste)
public:
    int32_t Inteiro = 7;
    int64_t Grande = 7;
    QString Texto = QStringLiteral("x");
    bool Logico = true;
    double Valor = 1.5;
    Currency Preco;
    TDate Dia;
    TTime Hora;
    TDateTime Momento;
    QString Logo;
    QString Ansi;
    Nullable<int32_t> NInt = 3;
    Nullable<double> NValor;
    Nullable<QString> NTexto;
    Nullable<bool> NBool;
    Nullable<TDate> NDia = TDate(1);
    Nullable<TDateTime> NMomento;
};

// The class info is built on the first call and kept for the whole run. A property has to be
// listed here to be found by name, and the flags of Logo and Ansi change how their columns are
// read.
const ClassInfo& TCampoTeste::StaticClassInfo()
{
    static const ClassInfo info = ClassBuilder<TCampoTeste>("DTO.CampoTeste.TCampoTeste")
                                      .prop("Inteiro", &TCampoTeste::Inteiro)
                                      .prop("Grande", &TCampoTeste::Grande)
                                      .prop("Texto", &TCampoTeste::Texto)
                                      .prop("Logico", &TCampoTeste::Logico)
                                      .prop("Valor", &TCampoTeste::Valor)
                                      .prop("Preco", &TCampoTeste::Preco)
                                      .prop("Dia", &TCampoTeste::Dia)
                                      .prop("Hora", &TCampoTeste::Hora)
                                      .prop("Momento", &TCampoTeste::Momento)
                                      .prop("Logo", &TCampoTeste::Logo, FotoBytea)
                                      .prop("Ansi", &TCampoTeste::Ansi, PfxMy)
                                      .prop("NInt", &TCampoTeste::NInt)
                                      .prop("NValor", &TCampoTeste::NValor)
                                      .prop("NTexto", &TCampoTeste::NTexto)
                                      .prop("NBool", &TCampoTeste::NBool)
                                      .prop("NDia", &TCampoTeste::NDia)
                                      .prop("NMomento", &TCampoTeste::NMomento)
                                      .build();
    return info;
}

// The type name comes first, so 42 as an integer and 42 as a text do not compare equal. A null
// gives the bare type, "Null", while an empty text keeps its colon, "UnicodeString:". The fixed
// settings keep the expected texts independent of the regional ones.
std::string show(const Variant& v)
{
    if (v.isNullOrEmpty())
        return v.typeName().toStdString();
    return v.typeName().toStdString() + ":" + v.toString(FormatSettings::fixed()).toStdString();
}

struct FieldCase {
    const char* prop;
    const char* field;
    std::string expected; // "raises" for a conversion error of the field
};

class RTTIHelperField : public testsupport::DatabaseSuite {
protected:
    // Runs the select of literal values on the side's server, copies each column named
    // by a case into a fresh entity and compares the property.
    void check(bool isPg, const QString& sql, const std::vector<FieldCase>& cases)
    {
        // Declared before the query that uses it, so the query is destroyed first.
        plat::TDBConnection conn;
        if (isPg)
            testsupport::ConfigurePg(conn, PgName());
        else
            testsupport::ConfigureMy(conn, MyName());
        conn.Connect();
        plat::TDBQuery q(&conn);
        q.SetSQL(sql);
        q.Open();
        // The fields are read from this one row and the cursor never moves, so the select must
        // return exactly one.
        ASSERT_EQ(q.RecordCount(), 1);
        for (const FieldCase& c : cases) {
            SCOPED_TRACE(std::string(c.prop) + " <- " + c.field);
            const PropInfo* p = TCampoTeste::StaticClassInfo().property(QLatin1String(c.prop));
            ASSERT_NE(p, nullptr);
            // A new entity for each case: with a shared one, "left alone" could not be told from a
            // value written by an earlier case.
            TCampoTeste e;
            try {
                cSetValue(*p, isPg, q.FieldByName(QLatin1String(c.field)), e);
                EXPECT_EQ(show(p->getValue(e)), c.expected);
            } catch (const std::exception& ex) {
                // An exception passes only where the case expects "raises". The reverse holds too:
                // if nothing is thrown in such a case, the comparison above fails, as show never
                // returns that word. Either way the remaining cases still run.
                EXPECT_EQ(c.expected, "raises") << ex.what();
            }
        }
    }
};

TEST_F(RTTIHelperField, PostgreSqlColumnsIntoEachKind)
{
    // The casts fix the type of each column, and so the conversion under test. A null depends on
    // the target: plain numbers keep their value, a text becomes empty, a boolean false and a
    // nullable null. The bytea 01 02 03 is stored in Logo as Base64, "AQID". For NDia, 45429 is
    // the number of days from 1899-12-30 to 2024-05-17.
    check(true, QStringLiteral(
        "select null::int as i_null, 42 as i, 5000000000::bigint as big, '   '::text as t_blank, 'abc'::text as t_abc,"
        " ' 17 '::text as t_17, 'false'::text as b_false, 'N'::text as b_n, '0'::text as b_0, true as b_true,"
        " null::text as t_null, 2.5::float8 as f, 12.75::numeric(10,2) as num, '2024-05-17'::text as d_text,"
        " date '2024-05-17' as d, timestamp '2024-05-17 13:45:10' as ts, time '13:45:10' as tm,"
        " '\\x010203'::bytea as foto, null::bytea as foto_null"),
          {
              {"Inteiro", "i_null", "Integer:7"}, // a null field leaves an integer alone
              {"Inteiro", "i", "Integer:42"},
              {"Inteiro", "t_blank", "Integer:7"}, // so does blank text
              {"Inteiro", "t_abc", "Integer:0"},   // text that is no number reads as 0
              {"Inteiro", "t_17", "Integer:17"},
              {"Grande", "big", "Int64:5000000000"},
              {"Texto", "t_null", "UnicodeString:"}, // a text becomes empty
              {"Texto", "i", "UnicodeString:42"},
              {"Logico", "b_false", "Boolean:False"},
              {"Logico", "b_n", "Boolean:True"}, // any other text is true
              {"Logico", "b_0", "Boolean:False"},
              {"Logico", "b_true", "Boolean:True"},
              {"Logico", "t_null", "Boolean:False"},
              {"Valor", "f", "Double:2.5"},
              {"Valor", "num", "Double:12.75"},
              {"Valor", "t_null", "Double:1.5"},
              {"Valor", "t_blank", "Double:1.5"},
              {"Valor", "t_abc", "raises"},
              {"Preco", "num", "Currency:12.75"},
              {"Dia", "d", "Date:17/05/2024"},
              {"Dia", "d_text", "Date:17/05/2024"},
              {"Momento", "ts", "Date:17/05/2024 13:45:10"},
              {"Hora", "tm", "Date:30/12/1899 13:45:10"},
              {"Logo", "foto", "UnicodeString:AQID"},
              {"Logo", "foto_null", "UnicodeString:"},
              {"Ansi", "t_abc", "UnicodeString:abc"}, // PfxMy does not count on PostgreSQL
              {"NInt", "i", "Integer:42"},
              {"NInt", "i_null", "Null"},
              {"NValor", "num", "Double:12.75"}, // numeric arrives as text from the driver
              {"NTexto", "t_abc", "UnicodeString:abc"},
              {"NTexto", "t_null", "Null"},
              {"NBool", "b_true", "Boolean:True"},
              {"NBool", "t_null", "Null"},
              {"NDia", "d_text", "Double:45429"}, // an ISO text gives the date
              {"NDia", "d", "Double:45429"},
              {"NDia", "t_null", "Null"},
              {"NMomento", "ts", "Date:17/05/2024 13:45:10"},
          });
}

TEST_F(RTTIHelperField, MySqlColumnsAndEightBitText)
{
    // The casts to binary deliver raw bytes without a character set. E9 and E7 each become the
    // character of the same code, é and ç, which the expected text spells in UTF-8 as C3 A9 and C3
    // A7. The integers 1 and 0 stand in for booleans, and the decimal 2.50 reads back as the
    // double 2.5.
    check(false, QStringLiteral("select cast(x'e9e7' as binary) as latin, 1 as um, 0 as zero, null as nada,"
                            " cast('2024-05-17 13:45:10' as datetime) as ts, cast(x'010203' as binary) as foto,"
                            " 'false' as b_false, cast(2.5 as decimal(10,2)) as dez"),
          {
              {"Ansi", "latin", "UnicodeString:\xc3\xa9\xc3\xa7"}, // bytes widened one by one
              {"Logico", "um", "Boolean:True"},
              {"Logico", "zero", "Boolean:False"},
              {"Logico", "b_false", "Boolean:False"},
              {"Inteiro", "nada", "Integer:7"},
              {"Momento", "ts", "Date:17/05/2024 13:45:10"},
              {"NMomento", "ts", "Date:17/05/2024 13:45:10"},
              {"Logo", "foto", "UnicodeString:AQID"},
              {"NInt", "nada", "Null"},
              {"NValor", "dez", "Double:2.5"},
          });
}

} // namespace
