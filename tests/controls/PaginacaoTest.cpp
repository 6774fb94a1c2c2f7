// The paging component over a real PostgreSQL list: search conditions bound
// as parameters, the count, the page clause, counters and page buttons.
#include "DBComponents.h"
#include "DBGridC.h"
#include "DataSource.h"
#include "TestDatabases.h"
#include "uPaginacao.h"
#include "vtFormatSettings.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <array>
#include <gtest/gtest.h>

using namespace plat;

namespace {

// Each test starts on a table built afresh with 60 rows. The component works on the shared query:
// tests set its public fields, call AbrirLista, then read the page from the query and the count,
// labels or boxes from the component.
class Paginacao : public testsupport::DatabaseSuite {
protected:
    void SetUp() override
    {
        // The searches below are typed with a decimal comma and day-first dates ("58,5",
        // "30/12/2026"), so the regional settings must be in place before a text is read.
        vt::FormatSettings::setRegional(vt::FormatSettings::brazilian());
        testsupport::ConfigurePg(conn, PgName());
        conn.Connect();
        // Dropping the table also restarts the serial, so the ids run from 1 to 60 in insertion
        // order, which "id ASC" relies on.
        conn.ExecSQL("drop table if exists t_pag");
        conn.ExecSQL("create table t_pag (id serial primary key, nome varchar(60), valor numeric(15,2), "
                     "quando timestamp, ativo boolean)");
        // 60 rows: four that the searches tell apart, then fillers.
        conn.ExecSQL("insert into t_pag (nome, valor, quando, ativo) values "
                     "('Maria', 10, '2026-12-01 10:00', true), ('Maria 10', 4, '2026-12-02 10:00', false), "
                     "('Mariana', 3, '2026-12-03 10:00', true), ('D''Ávila', 20, '2026-12-04 10:00', false)");
        // g gives 56 rows with valor = g. Dates count from 1 November, so g = 59 falls on 30
        // December. Even g are active: 28 rows, and with Maria and Mariana 30, the total the "sim"
        // search expects.
        conn.ExecSQL("insert into t_pag (nome, valor, quando, ativo) select 'Cliente ' || lpad(g::text, 2, '0'), "
                     "g, timestamp '2026-11-01' + g * interval '1 day', g % 2 = 0 from generate_series(5, 60) g");
        query = std::make_unique<TDBQuery>(&conn);
        query->SetSQL("select id, nome, valor, quando, ativo from t_pag");
        pag.Query = query.get();
        pag.Campos = {{"nome", "Nome"}, {"valor", "Valor"}, {"quando", "Data"}, {"ativo", "Ativo"}};
        pag.CampoOrdenacao = "id ASC";
    }

    // Walks the open page only, not the whole table, and leaves the cursor past the last row.
    // Reopen the list before reading a field directly afterwards.
    QStringList Nomes()
    {
        QStringList nomes;
        for (query->First(); !query->Eof(); query->Next())
            nomes << query->FieldByName("nome").AsString();
        return nomes;
    }

    // Declaration order matters: members are destroyed in reverse, so the component goes first,
    // then the query, and the connection they depend on goes last.
    TDBConnection conn;
    std::unique_ptr<TDBQuery> query;
    TPaginacao pag;
};

TEST_F(Paginacao, SearchesBindTheWordsAndCountTheSameRows)
{
    struct Caso {
        const char* campo;
        const char* operador;  // empty: the comparison box stays off
        const char* texto;
        // The exact text expected between "where" and "order by", so a change in spacing or
        // parentheses fails the case.
        const char* condicao;
        // Listed in parameter order: the first is pesquisa_0, the next pesquisa_1.
        QList<QVariant> valores;
        // Left empty, the names are not compared; the 30 active rows would not fit on one page of
        // 25.
        QStringList nomes;  // the first page
        int total;
    };
    // Words are joined by "and", the fields tried for one word by "or". "Maria 10" finds Maria,
    // whose valor is 10, and "Maria 10", whose name holds both words; Mariana has valor 3 and
    // drops out. Bars keep "Maria 10" together as one term, while "não" is tried both as text and
    // as false.
    const QList<Caso> casos{
        {"Todos", "", "Maria 10", "( nome ilike :pesquisa_0 ) and ( nome ilike :pesquisa_1 or valor = :pesquisa_2 )",
         {"%Maria%", "%10%", 10}, {"Maria", "Maria 10"}, 2},
        {"Valor", "Entre", "10 12", "valor >= :pesquisa_0 and valor <= :pesquisa_1", {10, 12},
         {"Maria", "Cliente 10", "Cliente 11", "Cliente 12"}, 4},
        {"Valor", "Maior", "58,5", "( valor > :pesquisa_0 )", {58.5}, {"Cliente 59", "Cliente 60"}, 2},
        {"Nome", "Igual", "Mariana", "( nome = :pesquisa_0 )", {"Mariana"}, {"Mariana"}, 1},
        {"Ativo", "", "sim", "( ativo is true )", {}, {}, 30},
        {"Todos", "", "|Maria 10| não", "( nome ilike :pesquisa_0 ) and ( nome ilike :pesquisa_1 or ativo is false )",
         {"%Maria 10%", "%não%"}, {"Maria 10"}, 1},
        {"Data", "Maior ou Igual", "30/12/2026", "( quando >= :pesquisa_0 )",
         {QDateTime(QDate(2026, 12, 30), QTime(0, 0))}, {"Cliente 59", "Cliente 60"}, 2},
    };
    QComboBox campo, operador;
    pag.SetCbCampoPesquisa(&campo);
    pag.SetCbOperadorPesquisa(&operador);
    pag.AbrirLista();
    ASSERT_EQ(campo.count(), 5);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        campo.setCurrentText(c.campo);
        // Setting the text of a QComboBox does not emit activated, which Qt keeps for the user's
        // choice, so the test emits it by hand.
        emit campo.activated(campo.currentIndex());
        if (*c.operador) {
            // A signal emitted by hand gets through on a disabled box too, so the enabled state
            // needs a check of its own.
            ASSERT_TRUE(operador.isEnabled());
            operador.setCurrentText(c.operador);
            emit operador.activated(operador.currentIndex());
        }
        pag.TextoPesquisar = c.texto;
        pag.PaginaAtual = 1;
        pag.AbrirLista();
        EXPECT_TRUE(query->SQL().contains(QString(" where ") + c.condicao + " order by")) << query->SQL().toStdString();
        // Compared as text, so the table of cases need not match the exact numeric type that was
        // bound.
        for (int i = 0; i < c.valores.size(); ++i)
            EXPECT_EQ(query->ParamByName(QString("pesquisa_%1").arg(i)).Value.toString(), c.valores[i].toString());
        EXPECT_EQ(pag.TotalRegistros, c.total);
        if (!c.nomes.isEmpty()) {
            EXPECT_EQ(Nomes(), c.nomes);
        }
    }
}

TEST_F(Paginacao, ComparisonsFollowTheFieldType)
{
    QComboBox campo, operador;
    QLineEdit edit;
    pag.SetCbCampoPesquisa(&campo);
    pag.SetCbOperadorPesquisa(&operador);
    pag.SetEdtPesquisa(&edit);
    EXPECT_FALSE(operador.isEnabled());
    pag.AbrirLista();
    const QStringList esperados{"Todos", "Nome", "Valor", "Data", "Ativo"};
    ASSERT_EQ(campo.count(), 5);
    for (int i = 0; i < campo.count(); ++i)
        EXPECT_EQ(campo.itemText(i), esperados.value(i));

    const auto itens = [&] {
        QStringList l;
        for (int i = 0; i < operador.count(); ++i)
            l << operador.itemText(i);
        return l;
    };
    campo.setCurrentText("Nome");
    emit campo.activated(1);
    EXPECT_EQ(itens(), (QStringList{"Contém", "Igual"}));
    campo.setCurrentText("Valor");
    emit campo.activated(2);
    EXPECT_EQ(itens(), (QStringList{"Igual", "Maior", "Maior ou Igual", "Menor", "Menor ou Igual", "Entre"}));
    operador.setCurrentText("Entre");
    // Text is put in first so that the clearing caused by choosing "Entre" can be seen.
    edit.setText("x");
    emit operador.activated(5);
    EXPECT_EQ(edit.text(), "");
    EXPECT_EQ(edit.placeholderText(), "De: Valor Até: Valor");
    campo.setCurrentText("Ativo");
    emit campo.activated(4);
    // A yes/no field offers no comparison: the searched word itself picks true or false.
    EXPECT_FALSE(operador.isEnabled());
    EXPECT_EQ(operador.count(), 0);
}

// The window's own where with an "or" keeps its meaning: the search narrows
// it as a whole instead of binding to its last term.
TEST_F(Paginacao, StatementWithItsOwnWhere)
{
    // Four rows pass: Maria by name, and Maria 10 (4), Mariana (3) and Cliente 05 (5) by value. If
    // the search joined only the last term, Cliente 05 would survive it and the count would stay
    // at 4 instead of 3.
    query->SetSQL("select id, nome, valor from t_pag where valor < :minimo or nome = 'Maria' order by nome desc");
    pag.Campos.clear();
    pag.PreencherParametros = [this] { query->ParamByName("minimo") = 6; };
    pag.AbrirLista();
    EXPECT_EQ(pag.TotalRegistros, 4);
    pag.TextoPesquisar = "Maria";
    pag.AbrirLista();
    // This is id order: CampoOrdenacao takes the place of the statement's own "nome desc", which
    // would put Mariana first.
    EXPECT_EQ(Nomes(), (QStringList{"Maria", "Maria 10", "Mariana"}));
    EXPECT_EQ(pag.TotalRegistros, 3);
    // Without field labels every field is offered under its own name.
    QComboBox campo;
    pag.SetCbCampoPesquisa(&campo);
    pag.AbrirLista();
    EXPECT_EQ(campo.count(), 4);
    EXPECT_EQ(campo.itemText(3), "valor");
}

TEST_F(Paginacao, QuotesInTheSearchAreOnlyText)
{
    // The statement before a search, kept to show at the end that clearing the text leaves no
    // condition behind.
    const QString limpo = [&] {
        pag.AbrirLista();
        return query->SQL();
    }();
    pag.TextoPesquisar = "D'Ávila";
    pag.AbrirLista();
    EXPECT_EQ(Nomes(), QStringList{"D'Ávila"});
    EXPECT_FALSE(query->SQL().contains("Ávila"));

    // Pasted into the statement, these quotes would change its meaning; bound as values they are
    // compared with the names and match none. The count of 60 at the end shows the table is still
    // whole.
    for (const char* ataque : {"x' or '1'='1", "|'); drop table t_pag; --|", "' or 1=1 --"}) {
        SCOPED_TRACE(ataque);
        pag.TextoPesquisar = ataque;
        pag.AbrirLista();
        EXPECT_EQ(pag.TotalRegistros, 0);
        EXPECT_TRUE(query->IsEmpty());
    }
    pag.TextoPesquisar.clear();
    pag.AbrirLista();
    EXPECT_EQ(query->SQL(), limpo);
    EXPECT_EQ(pag.TotalRegistros, 60);
}

TEST_F(Paginacao, CountersOfTheLastPage)
{
    QLabel registros, pagina;
    pag.LbRegistros = &registros;
    pag.LbPagina = &pagina;
    // At 25 rows a page, page 3 starts at 2 * 25 + 1 = 51 and holds the remaining 10.
    pag.PaginaAtual = 3;
    pag.AbrirLista();
    EXPECT_EQ(registros.text(), "Mostrando de 51 até 60 de 60 registros");
    EXPECT_EQ(pagina.text(), "Pagina 3 / 3");
    ASSERT_EQ(query->RecordCount(), 10);
    EXPECT_EQ(query->FieldByName("nome").AsString(), "Cliente 51");

    // On the last page, going forward changes nothing.
    pag.Ir_Proxima();
    EXPECT_EQ(pag.PaginaAtual, 3);
    pag.Ir_Anterior();
    EXPECT_EQ(registros.text(), "Mostrando de 26 até 50 de 60 registros");
    EXPECT_EQ(pagina.text(), "Pagina 2 / 3");
    pag.Ir_Primeira();
    EXPECT_EQ(pag.RegistroInicial, 1);
    EXPECT_EQ(query->FieldByName("nome").AsString(), "Maria");

    // Rows per page from the box; a page of no rows counts nothing.
    QComboBox limite;
    limite.addItems({"10", "0"});
    pag.SetCbLimit(&limite);
    pag.AbrirLista();
    EXPECT_EQ(pagina.text(), "Pagina 1 / 6");
    pag.Ir_Ultima();
    EXPECT_EQ(pagina.text(), "Pagina 6 / 6");
    // A limit of 0 falls back to the default of 25, giving 3 pages, and the list returns from page
    // 6 to page 1.
    limite.setCurrentIndex(1);
    emit limite.activated(1);
    EXPECT_EQ(pagina.text(), "Pagina 1 / 3");
    pag.TextoPesquisar = "ninguém";
    pag.AbrirLista();
    EXPECT_EQ(registros.text(), "Mostrando de 0 até 0 de 0 registros");
}

TEST_F(Paginacao, PageButtonsNearTheEnds)
{
    std::array<QPushButton, 5> botoes;
    for (int i = 0; i < 5; ++i)
        pag.SetBtnPg(i + 1, &botoes[size_t(i)]);
    // A disabled button gets a leading "-", so a lone "-" means disabled and without text.
    const auto textos = [&] {
        QStringList l;
        for (auto& b : botoes)
            l << (b.isEnabled() ? b.text() : "-" + b.text());
        return l;
    };
    struct Caso {
        int porPagina, pagina;
        QStringList botoes;
    };
    // Six rows a page make 10 pages. The current page sits in the middle (6 gives 4 to 8) until
    // the window would pass an end: page 9 gives 6 to 10. With only 2 pages the numbers fill the
    // buttons from the right.
    const QList<Caso> casos{
        {6, 6, {"4", "5", "6", "7", "8"}},
        {6, 9, {"6", "7", "8", "9", "10"}},
        {6, 1, {"1", "2", "3", "4", "5"}},
        {30, 1, {"-", "-", "-", "1", "2"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.pagina);
        pag.ItensPorPaginaDefault = c.porPagina;
        pag.PaginaAtual = c.pagina;
        pag.AbrirLista();
        EXPECT_EQ(textos(), c.botoes);
        for (auto& b : botoes)
            EXPECT_EQ(b.font().bold(), b.text() == QString::number(c.pagina));
    }
    // The last case left 2 pages, so the click needs a list of 10 again. The fifth button then
    // reads 8, whose rows start at 7 * 6 + 1 = 43.
    pag.ItensPorPaginaDefault = 6;
    pag.PaginaAtual = 6;
    pag.AbrirLista();
    QTest::mouseClick(&botoes[4], Qt::LeftButton);
    EXPECT_EQ(pag.PaginaAtual, 8);
    EXPECT_EQ(pag.TextoTotalRegistros, "Mostrando de 43 até 48 de 60 registros");
    EXPECT_EQ(textos(), (QStringList{"6", "7", "8", "9", "10"}));
}

// A title click hands the order to the paging component: the server sorts.
TEST_F(Paginacao, TitleClicksSortOnTheServer)
{
    TDataSource ds;
    ds.SetDataSet(query.get());
    ds.SetColumns({{"nome", "Nome", 120}, {"valor", "Valor", 80}});
    TDBGridC grid;
    grid.resize(400, 300);
    grid.SetDataSource(&ds);
    grid._01OrdenaPorTitulo = true;
    grid._Paginacao = &pag;
    pag.ItensPorPaginaDefault = 5;
    pag.AbrirLista();
    grid.show();
    const auto clicarTitulo = [&](int coluna) {
        QHeaderView* h = grid.horizontalHeader();
        // A header receives its mouse events on the viewport; ten pixels past the section's start
        // lands inside the title.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(coluna) + 10, h->height() / 2));
    };
    clicarTitulo(1);
    EXPECT_EQ(ds.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Valor ↓");
    EXPECT_EQ(pag.CampoOrdenacao, "valor ASC");
    EXPECT_EQ(pag.TextoCampoOrdenado, "Valor ↓");
    EXPECT_TRUE(ds.headerData(1, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    // Ids 1 to 5 were loaded before the click. Cliente 06 and 07 were not among them, so sorting
    // just the loaded rows could not give this page.
    EXPECT_EQ(Nomes(), (QStringList{"Mariana", "Maria 10", "Cliente 05", "Cliente 06", "Cliente 07"}));
    clicarTitulo(1);
    EXPECT_EQ(ds.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Valor ↑");
    EXPECT_EQ(pag.CampoOrdenacao, "valor DESC");
    EXPECT_EQ(query->FieldByName("nome").AsString(), "Cliente 60");
    // Another title starts ascending again, and the former one loses its arrow and bold type.
    clicarTitulo(0);
    EXPECT_EQ(ds.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Valor");
    EXPECT_FALSE(ds.headerData(1, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(ds.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Nome ↓");
    EXPECT_EQ(query->FieldByName("nome").AsString(), "Cliente 05");
}

}
