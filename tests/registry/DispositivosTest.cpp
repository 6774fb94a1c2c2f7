// The IMEI of a cash register's payment terminal: the link from a device of the
// register wins, an active terminal of the register is the fallback.
#include "ConexaoLocalSuite.h"
#include "Controller.Dispositivos.h"
#include "SqlTrace.h"

namespace {

// Adds nothing to the suite; it gives the cases their name and its local database, and each test
// empties the table and fills in its own rows.
class Dispositivos : public testsupport::ConexaoLocalSuite {};

// Devices as (coddispositivos, codcaixa, modalidadeapp, ativo, imei, coddispositivotr).
// Register 1 holds the point-of-sale device 10 and the terminal 30; device 20 is a
// terminal of another register that device 10 may link to.
TEST_F(Dispositivos, TerminalImeiOfARegister)
{
    // Device 10 sits on register 1 and carries 20 in its last place, so it can reach a device of
    // register 2 that a search by register 1 alone would not. IMEI A then means the link answered,
    // and B the fallback.
    const QString pdv = "(10, 1, 'PDV', true, 'PDV-10', 20)";
    const QString ligado = "(20, 2, 'Terminal Recebimento', true, 'A', null)";
    const QString terminal = "(30, 1, 'Terminal Recebimento', true, 'B', null)";
    const struct {
        const char* caso;
        QStringList linhas;
        QString imei;
        // The statements one lookup may run. The counts fit one read for the register's device,
        // one for the linked terminal when there is a link, and one for the register's own
        // terminal when the link gave nothing: a good link takes 2, a failed link 3, no link 2.
        int consultas;
    } casos[] = {
        {"the link wins", {pdv, ligado, terminal}, "A", 2},
        {"an inactive device still leads to its terminal",
         {"(10, 1, 'PDV', false, 'PDV-10', 20)", ligado, terminal}, "A", 2},
        {"an inactive link falls back", {pdv, "(20, 2, 'Terminal Recebimento', false, 'A', null)", terminal}, "B", 3},
        {"an empty link IMEI falls back", {pdv, "(20, 2, 'Terminal Recebimento', true, '', null)", terminal}, "B", 3},
        {"a NULL link IMEI falls back", {pdv, "(20, 2, 'Terminal Recebimento', true, null, null)", terminal}, "B", 3},
        {"a link to no device falls back", {pdv, terminal}, "B", 3},
        {"a blank-only link IMEI is an IMEI", {pdv, "(20, 2, 'Terminal Recebimento', true, '   ', null)", terminal},
         "   ", 2},
        {"no link: the register's terminal", {"(10, 1, 'PDV', true, 'PDV-10', null)", terminal}, "B", 2},
        {"only an inactive terminal", {"(30, 1, 'Terminal Recebimento', false, 'B', null)"}, "", 2},
        {"a terminal of another register", {"(30, 2, 'Terminal Recebimento', true, 'B', null)"}, "", 2},
        {"no device", {}, "", 2},
        {"a NULL mode is neither a device nor a terminal",
         {"(10, 1, null, true, 'PDV-10', 20)", ligado, "(30, 1, null, true, 'C', null)"}, "", 2},
    };
    for (const auto& c : casos) {
        Local("delete from dispositivos");
        // With no rows the insert would end at "values" and be refused by the server, so the table
        // just stays empty.
        if (!c.linhas.isEmpty())
            Local("insert into dispositivos (coddispositivos, codcaixa, modalidadeapp, ativo, imei, coddispositivotr) "
                  "values " +
                  c.linhas.join(", "));
        // Opened after the rows are in place, and anew for each case, so the count holds the
        // lookup's statements alone.
        vt::SqlTrace::Recorder rec(false);
        EXPECT_EQ(TController_Dispositivos::GetImeiTerminalRecebimento(1), c.imei) << c.caso;
        EXPECT_EQ(rec.Statements().size(), c.consultas) << c.caso;
    }
}

// Blanks around an IMEI are kept. Code 21 is inactive and 22 has no row: both cost one read and
// give empty text, while zero and negative codes are answered without a query.
TEST_F(Dispositivos, ImeiOfAnActiveDeviceByCode)
{
    Local("delete from dispositivos");
    Local("insert into dispositivos (coddispositivos, ativo, imei) values (20, true, ' A '), (21, false, 'B')");
    const struct {
        int32_t codigo;
        const char* imei;
        int consultas;
    } casos[] = {{20, " A ", 1}, {21, "", 1}, {22, "", 1}, {0, "", 0}, {-20, "", 0}};
    for (const auto& c : casos) {
        vt::SqlTrace::Recorder rec(false);
        EXPECT_EQ(TController_Dispositivos::GetImeiByCoddispositivos(c.codigo), c.imei) << c.codigo;
        EXPECT_EQ(rec.Statements().size(), c.consultas) << c.codigo;
    }
}

} // namespace
