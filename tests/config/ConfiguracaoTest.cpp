// The shop's settings table through its controller, on the suite's local database
// registered as the thread's connection.
#include "Controller.Configuracao.h"
#include "Controller.Configuracao2.h"
#include "Controller.ConfiguracaoUnica.h"
#include "Controller.ConfiguracoesDelivery.h"
#include "SqlTrace.h"
#include "ConexaoLocalSuite.h"
#include "vtException.h"

namespace {

class Configuracao : public testsupport::ConexaoLocalSuite {
protected:
    void SetUp() override
    {
        // This override empties configuracao alone; the cases that need configuracao2 empty as
        // well clear it in their own bodies.
        ConexaoLocalSuite::SetUp();
        Local("delete from configuracao");
    }
    // The condition is pasted into the statement as it stands, so it must be a complete SQL
    // expression. A row where it comes out null is not counted.
    int Linhas(const QString& condicao) { return Valor("select count(*) from configuracao where " + condicao).toInt(); }
};

using C = TController_Configuracao;

TEST_F(Configuracao, ReadsTakeTheRowAndRaiseOnAnEmptyTable)
{
    // Caught by hand because the message is checked too, not just the type.
    try {
        C::ZerarSequenciaDiaria();
        ADD_FAILURE() << "no exception";
    } catch (const vt::Exception& e) {
        EXPECT_EQ(e.message(), "Argument out of range");
    }
    Conn.ExecSQL("insert into configuracao (codconfiguracao, estoquenegativo, taxaentrega, codigofreteautomatico) "
                 "values (1, true, 4.5, 'F1')");
    EXPECT_TRUE(C::EstoqueNegativo());
    EXPECT_DOUBLE_EQ(C::Taxaentrega(), 4.5);
    EXPECT_EQ(C::CodigoFreteAutomatico(), "F1");
    // The same getter raised above for want of a row; with a row whose column is null it answers
    // false.
    EXPECT_FALSE(C::ZerarSequenciaDiaria()); // null column
}

// The delivery settings a pass and a reconnection read: a table without its
// row is said apart, never read as initial values.
TEST_F(Configuracao, TheDeliverySettingsSayARowMissingApartFromARowRead)
{
    // The loop empties configuracao2, so its rows are set aside first and put back after the last
    // case.
    Local("create temporary table configuracao2_guardada as select * from configuracao2");
    // The four combinations of the two rows, present or missing.
    const struct {
        const char* caso;
        bool linha1, linha2;
    } casos[] = {
        {"as duas linhas", true, true},
        {"sem configuracao", false, true},
        {"sem configuracao2", true, false},
        {"sem nenhuma", false, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Both tables are cleared for each case, or a row from the case before would stand in for
        // one meant to be missing.
        Esvazia({"configuracao", "configuracao2"});
        if (c.linha1)
            Local("insert into configuracao (codconfiguracao, delivery_tempoverificacaopedido, delivery_nomebanco) "
                  "values (3, 15000, 'loja')");
        if (c.linha2)
            Local("insert into configuracao2 (codconfiguracao, delivery_usar_restaurante, "
                  "delivery_nao_atualizar_pedidos) values (3, true, true)");
        const TConfiguracoesDelivery lidas = TConfiguracoesDelivery::Ler();
        // Lidas needs both rows and LinhaFaltando is its opposite. In "sem configuracao", for
        // example, linha1 is false, so Lidas is false and LinhaFaltando true, while the second
        // half below is still filled.
        EXPECT_EQ(lidas.Lidas(), c.linha1 && c.linha2);
        EXPECT_EQ(lidas.LinhaFaltando, !(c.linha1 && c.linha2));
        // Each half is checked by itself: one missing row must not drop the other that was found.
        EXPECT_EQ(bool(lidas.Configuracao), c.linha1);
        EXPECT_EQ(bool(lidas.Configuracao2), c.linha2);
        // The half without a row is empty, so it is dereferenced just in the cases that have it.
        if (lidas.Configuracao) {
            EXPECT_EQ(lidas.Configuracao->CodConfiguracao, 3);
            EXPECT_EQ(lidas.Configuracao->Delivery_TempoVerificacaoPedido, 15000);
            EXPECT_EQ(lidas.Configuracao->Delivery_NomeBanco, "loja");
        }
        if (lidas.Configuracao2) {
            EXPECT_TRUE(lidas.Configuracao2->Delivery_Usar_Restaurante);
            EXPECT_TRUE(lidas.Configuracao2->Delivery_Nao_Atualizar_Pedidos);
        }
    }
    Esvazia({"configuracao2"});
    // "select *" matches columns by position, which holds because the copy was made from this same
    // table.
    Local("insert into configuracao2 select * from configuracao2_guardada");
    Local("drop table configuracao2_guardada");
}

TEST_F(Configuracao, WritesChangeEveryRow)
{
    Conn.ExecSQL("insert into configuracao (codconfiguracao) values (1), (2)");
    C::setZerarSequenciaDiaria(true);
    // One setter writes two columns, the daily reset and its balcao counterpart, and both must be
    // true in both rows.
    EXPECT_EQ(Linhas("zerarsequenciadiaria and zerarsequenciadiariabalcao"), 2);
    EXPECT_TRUE(C::ZerarSequenciaDiaria());
    C::setZerarSequenciaDiaria(false);
    // Counting with "not" proves that false was stored: a null in either column would leave the
    // row out.
    EXPECT_EQ(Linhas("not zerarsequenciadiaria and not zerarsequenciadiariabalcao"), 2);
    C::SetContingenciaForcada(true);
    EXPECT_EQ(Linhas("contingenciaforcada"), 2);
}

TEST_F(Configuracao, PrintoutAndSearchCopiesHoldOnlyTheirColumns)
{
    // An empty table gives initial values.
    EXPECT_EQ(C::GetConfigDanfeNfce()->Rel_largura, 0);
    EXPECT_FALSE(C::getConfigLocalizaProduto()->ExibirCodAlternativoA);

    // The flags are all true and the numbers all non-zero, so a property still at its initial
    // value below was not read. Columns outside each copy's share are filled on purpose.
    Conn.ExecSQL("insert into configuracao (codconfiguracao, pdvexibirdescontoacrescimoitem, pdvimprimiemumalinha, "
                 "pdvvisualizarimpressoes, rel_largura, rel_margemtopo, rel_margemfundo, rel_margemesquerda, "
                 "rel_margemdireita, rel_danfcasasdecimais, rel_larguralogo, rel_algutalogo, exibircodalternativoa, "
                 "exibircodalternativoc, perquisarporreferencia, trocarcaractereespecialcodigobarra, estoquenegativo) "
                 "values (1, true, true, true, 80, 2, 3, 4, 5, 3, 60, 40, true, true, true, true, true)");
    const auto danfe = C::GetConfigDanfeNfce();
    EXPECT_TRUE(danfe->PdvExibirDescontoAcrescimoItem && danfe->PdvImprimiEmUmaLinha && danfe->PdvVisualizarImpressoes);
    // Compared in a fixed order so that swapped margins show: top 2, bottom 3, left 4, right 5.
    EXPECT_EQ(QList<int>({danfe->Rel_largura, danfe->Rel_margemtopo, danfe->Rel_margemfundo, danfe->Rel_margemesquerda,
                          danfe->Rel_margemdireita, danfe->Rel_DanfCasasDecimais, danfe->Rel_LarguraLogo,
                          danfe->Rel_AlgutaLogo}),
              QList<int>({80, 2, 3, 4, 5, 3, 60, 40}));
    // The row has true for this flag and the next, and 1 for the code, so the initial values show
    // that these columns stay out of the printout copy.
    EXPECT_FALSE(danfe->ExibirCodAlternativoA); // not read
    EXPECT_FALSE(danfe->EstoqueNegativo);
    EXPECT_EQ(danfe->CodConfiguracao, 0);

    // The search copy takes the other share of the same row: the flags the printout copy left
    // alone are filled here, and the print settings are not.
    const auto busca = C::getConfigLocalizaProduto();
    EXPECT_TRUE(busca->ExibirCodAlternativoA && busca->ExibirCodAlternativoC && busca->PerquisarPorReferencia
                && busca->TrocarCaractereEspecialCodigobarra);
    // Null and not read both end as false; this column was left out of the insert, while the next
    // one holds true in the table.
    EXPECT_FALSE(busca->ExibirCodAlternativoB); // null column
    EXPECT_FALSE(busca->PdvVisualizarImpressoes); // not read
    EXPECT_EQ(busca->Rel_largura, 0);
}

TEST_F(Configuracao, LogoTextGivesThePicturesBytesBack)
{
    // A missing row, a null and a zero-length picture all give empty text. Unlike the getters that
    // raise on an empty table, this one does not.
    EXPECT_EQ(C::GetLogoDataString(), ""); // no row
    Conn.ExecSQL("insert into configuracao (codconfiguracao) values (1)");
    EXPECT_EQ(C::GetLogoDataString(), ""); // null
    Conn.ExecSQL("update configuracao set pdvlogodanfe = ''::bytea");
    EXPECT_EQ(C::GetLogoDataString(), "");

    QByteArray bytes; // every byte value, as in a picture, and bytes that are no UTF-8
    // Byte 0 comes first, so a copy that stopped at a terminator would come back empty. With the
    // six bytes appended after the loop the value is 262 bytes long.
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    bytes.append("\x89PNG\xff\xfe");
    // Sent as hex because a text literal could carry neither the zero byte nor bytes that are no
    // valid UTF-8; decode turns it back into bytea.
    Conn.ExecSQL(QStringLiteral("update configuracao set pdvlogodanfe = decode('%1', 'hex')").arg(QString::fromLatin1(bytes.toHex())));
    const QString logo = C::GetLogoDataString();
    // One character per byte, 262 in all. Read as UTF-8, the bytes from 128 up would be merged or
    // replaced, and toLatin1 below could not bring them back.
    EXPECT_EQ(logo.size(), bytes.size());
    EXPECT_EQ(logo.toLatin1(), bytes);
}

// Every setting the single read covers, as text; a raise shows as its message.
QString Lidos()
{
    // Turns a getter's answer into text whatever its type. A raise becomes its message, so a
    // getter that fails can be compared like one that answers.
    auto texto = [](auto ler) {
        try {
            return QVariant(ler()).toString();
        } catch (const vt::Exception& e) {
            return e.message();
        }
    };
    using C2 = TController_Configuracao2;
    // A braced list is evaluated from left to right, so the getters always run in this order and
    // two calls can be compared as one string.
    return QStringList{texto([] { return C::SequenciaUnificada(); }), texto([] { return C::ZerarSequenciaDiaria(); }),
                       texto([] { return C::BaixaEstoqueRestaurante(); }), texto([] { return C::BaixaComposicao(); }),
                       texto([] {
                           const auto b = C::BaixaEstoqueRestauranteEComposicao();
                           return QStringLiteral("%1/%2").arg(b.Baixa).arg(b.Composicao);
                       }),
                       texto([] { return C2::IdentificacaoAcrescimo(); }),
                       texto([] { return C2::Rest_QuebrarLinhaObsItens(); })}
        .join(u' ');
}

TEST_F(Configuracao, TheSingleReadAnswersAsTheGettersDoInOneStatement)
{
    struct Caso {
        const char* nome;
        const char* configuracao;   // the row inserted, or empty for none
        const char* configuracao2;
    };
    // The texts are SQL value groups in the column order of the inserts below. "nulls" and the
    // cases without a row are kept apart because a null column gives a value where a missing row
    // can raise.
    const Caso casos[] = {
        {"both rows", "(1, true, false, true, true)", "(1, '+', true)"},
        {"nulls", "(1, null, null, null, null)", "(1, null, null)"},
        {"no settings row", "", "(1, 'ADIC:', false)"},
        {"no second row", "(1, false, true, false, true)", ""},
        {"no rows at all", "", ""},
    };
    for (const Caso& c : casos) {
        Local("delete from configuracao; delete from configuracao2");
        // Tests the first character: an empty text starts with its terminator, so no row is
        // inserted.
        if (*c.configuracao)
            Local(QStringLiteral("insert into configuracao (codconfiguracao, sequenciaunificada, zerarsequenciadiaria, "
                                 "utilizarbaixaestoquerestaurante, utilizabaixaautomaticacomposicao) values ") +
                  c.configuracao);
        if (*c.configuracao2)
            Local(QStringLiteral("insert into configuracao2 (codconfiguracao, identificacaoacrescimo, "
                                 "rest_quebrarlinhaobsitens) values ") +
                  c.configuracao2);
        // Taken before the scope exists, so these answers come from the getters' own reads. Inside
        // the scope the comparison would set the single read against itself.
        const QString semEscopo = Lidos();
        // Needs a name to live until the end of the iteration; each case then starts with a scope
        // that has read nothing.
        const TConfiguracaoUnica escopo;
        // Declared after the inserts and the baseline, so it counts the statements of the two
        // calls below and no others.
        vt::SqlTrace::Recorder rec(false);
        EXPECT_EQ(Lidos(), semEscopo) << c.nome;
        EXPECT_EQ(Lidos(), semEscopo) << c.nome;
        // With both rows one statement; a getter that raises for a missing row
        // keeps nothing, so the next ask reads again.
        if (*c.configuracao && *c.configuracao2) {
            // Seven getters asked twice make fourteen questions, and one statement answers them
            // all.
            EXPECT_EQ(rec.Entries().size(), 1) << c.nome;
        }
    }
}

TEST_F(Configuracao, TheSingleReadIsSharedByNestedScopesAndForgottenOnAWrite)
{
    Local("insert into configuracao (codconfiguracao, zerarsequenciadiaria) values (1, true)");
    Local("insert into configuracao2 (codconfiguracao, identificacaoacrescimo) values (1, '+')");
    vt::SqlTrace::Recorder rec(false);
    {
        const TConfiguracaoUnica escopo;
        EXPECT_TRUE(C::ZerarSequenciaDiaria());
        {
            // The inner scope joins the outer one's read, and its end must not discard it: the
            // read after this block still adds no statement.
            const TConfiguracaoUnica dentro;
            EXPECT_TRUE(C::ZerarSequenciaDiaria());
        }
        EXPECT_TRUE(C::ZerarSequenciaDiaria());
        // Three reads, before, inside and after the nested scope, for one statement.
        EXPECT_EQ(rec.Entries().size(), 1);
        // A write through the controllers is seen at once.
        C::setZerarSequenciaDiaria(false);
        // The write dropped what was kept, so this ask reads the tables again, and the single read
        // takes in configuracao2's '+' along with the new false.
        EXPECT_FALSE(C::ZerarSequenciaDiaria());
        // One written behind the controllers' back is not, while the scope lives.
        Local("update configuracao2 set identificacaoacrescimo = 'ADIC:'");
        // Still the '+' kept by the read above, although the table already has 'ADIC:'.
        EXPECT_EQ(TController_Configuracao2::IdentificacaoAcrescimo(), "+");
    }
    // The scope has ended, so the getter asks the table and finds the new text.
    EXPECT_EQ(TController_Configuracao2::IdentificacaoAcrescimo(), "ADIC:");

    // A read that fails keeps nothing: the next ask reads again.
    const TConfiguracaoUnica escopo;
    // PostgreSQL can roll back a rename, so the table returns under its name without a second
    // rename. The single read covers both tables, so losing configuracao2 also fails a getter of
    // configuracao.
    Local("begin; alter table configuracao2 rename to configuracao2_fora");
    EXPECT_THROW(C::ZerarSequenciaDiaria(), std::exception);
    // After an error PostgreSQL refuses further statements in the transaction until it is ended,
    // so the rollback must come before the next read.
    Local("rollback");
    // The false was stored by the setter in the first block; reading it shows that the failure was
    // not kept.
    EXPECT_FALSE(C::ZerarSequenciaDiaria());
}

} // namespace
