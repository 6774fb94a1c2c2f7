// The program's input controls and grid, driven offscreen with real keys
// and clicks; the grid's rows come from a real PostgreSQL query.
#include "DBCheckBox.h"
#include "DBComboBoxC.h"
#include "DBComponents.h"
#include "DBEditC.h"
#include "DBGridC.h"
#include "DBLookupComboBoxC.h"
#include "DataSource.h"
#include "TestDatabases.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

using namespace plat;

namespace {

void Foco(QWidget* w, bool entra)
{
    // The event is delivered directly, so the control reacts without its window being active, and
    // sendEvent returns after the handlers have run.
    QFocusEvent e(entra ? QEvent::FocusIn : QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(w, &e);
}

TEST(DBEditC, DigitsOnlyFiltersTypingNotPasting)
{
    TDBEditC edit;
    edit._03SomenteNumeros = true;
    QTest::keyClicks(&edit, "12a,5");
    // The letter is dropped and the decimal comma stays.
    EXPECT_EQ(edit.text(), "12,5");
    QTest::keyClicks(&edit, "x.-9 ");
    // Of "x.-9 " the point and the 9 get through; the letter, the minus sign and the blank do not.
    EXPECT_EQ(edit.text(), "12,5.9");
    // Editing keys must pass the filter, although they are no digits.
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), "12,5.");

    // Pasted text does not go through the filter, so the letters arrive.
    QApplication::clipboard()->setText("ab");
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), "12,5.ab");

    // The filter is off unless it is asked for.
    TDBEditC livre;
    QTest::keyClicks(&livre, "12a,5");
    EXPECT_EQ(livre.text(), "12a,5");
}

// The three input controls mark their caption label alike.
TEST(ControlesDeEntrada, TitleBoldWithFocusAndUnderlinedWhenObligatory)
{
    TDBEditC edit;
    TDBComboBoxC combo;
    TDBLookupComboBoxC lookup;
    // The loop reaches the three controls through these callables, each of which captures its own
    // control; the common widget pointer serves for the focus events and the class name.
    struct Controle {
        QWidget* widget;
        std::function<void(QLabel*)> titulo;
        std::function<void(bool)> obrigatorio;
        std::function<void(std::function<void()>, std::function<void()>)> eventos;
    };
    const QList<Controle> controles{
        {&edit, [&](QLabel* l) { edit.Set_02Titulo(l); }, [&](bool b) { edit.Set_01Obrigatorio(b); },
         [&](auto in, auto out) { edit._OnEnter = in; edit._OnExit = out; }},
        {&combo, [&](QLabel* l) { combo.Set_02Titulo(l); }, [&](bool b) { combo.Set_01Obrigatorio(b); },
         [&](auto in, auto out) { combo._OnEnter = in; combo._OnExit = out; }},
        {&lookup, [&](QLabel* l) { lookup.Set_02Titulo(l); }, [&](bool b) { lookup.Set_01Obrigatorio(b); },
         [&](auto in, auto out) { lookup._OnEnter = in; lookup._OnExit = out; }},
    };
    for (const Controle& c : controles) {
        SCOPED_TRACE(c.widget->metaObject()->className());
        // Without a label nothing fails.
        c.obrigatorio(true);
        Foco(c.widget, true);
        Foco(c.widget, false);

        // Lives for one iteration only, which is why the control is given a null label at the end
        // of the body.
        QLabel titulo("Campo");
        c.titulo(&titulo);
        EXPECT_FALSE(titulo.font().bold());
        QStringList eventos;
        // Each handler notes how the label looks at the moment it runs, which fixes the order: the
        // title is already bold when _OnEnter is called and plain again before _OnExit.
        c.eventos([&] { eventos << (titulo.font().bold() ? "entrou negrito" : "entrou"); },
                  [&] { eventos << (titulo.font().bold() ? "saiu negrito" : "saiu"); });
        Foco(c.widget, true);
        EXPECT_TRUE(titulo.font().bold());
        Foco(c.widget, false);
        EXPECT_FALSE(titulo.font().bold());
        EXPECT_EQ(eventos, (QStringList{"entrou negrito", "saiu"}));

        // The mark appears at once, with no focus event in between.
        c.obrigatorio(true);
        EXPECT_TRUE(titulo.font().bold());
        EXPECT_TRUE(titulo.font().underline());
        Foco(c.widget, true);
        // Leaving the control normally takes the bold away; an obligatory one must keep it.
        Foco(c.widget, false);
        EXPECT_TRUE(titulo.font().bold());
        EXPECT_TRUE(titulo.font().underline());
        c.obrigatorio(false);
        EXPECT_FALSE(titulo.font().bold());
        EXPECT_FALSE(titulo.font().underline());
        // The label is destroyed at the closing brace while the control lives on, so the control
        // must let go of it first.
        c.titulo(nullptr);
    }
}

class Grade : public testsupport::DatabaseSuite {
protected:
    void SetUp() override
    {
        testsupport::ConfigurePg(conn, PgName());
        conn.Connect();
        // Built anew for each test, because some of them apply their edits to the table.
        conn.ExecSQL("drop table if exists t_grade");
        conn.ExecSQL("create table t_grade (id int primary key, nome varchar(40), valor int, ativo boolean)");
        // Id, name and value each give a different order, so a sort shows in the rows. Davi's null
        // value shows where nulls go.
        conn.ExecSQL("insert into t_grade values (1, 'Bruno', 30, true), (2, 'Ana', 10, false), "
                     "(3, 'Carla', 20, true), (4, 'Davi', null, false)");
        query = std::make_unique<TDBQuery>(&conn);
        query->SetSQL("select id, nome, valor, ativo from t_grade order by id");
        query->Open();
        ds.SetDataSet(query.get());
        // The tests use these positions, 0 nome, 1 valor and 2 ativo, and count their pixel
        // offsets from the width of 120. The id is queried but not shown.
        ds.SetColumns({{"nome", "Nome", 120}, {"valor", "Valor", 120}, {"ativo", "Ativo", 120}});
        grid.resize(420, 200);
        grid.SetDataSource(&ds);
        grid.show();
        // Clicks and pixel checks need a grid that is laid out and visible. A fatal failure in
        // SetUp keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }

    QString Titulo(int coluna) const { return ds.headerData(coluna, Qt::Horizontal, Qt::DisplayRole).toString(); }
    bool Negrito(int coluna) const { return ds.headerData(coluna, Qt::Horizontal, Qt::FontRole).value<QFont>().bold(); }
    void ClicarTitulo(int coluna)
    {
        QHeaderView* h = grid.horizontalHeader();
        // Ten pixels inside the section and at half height, clear of the edge where a press would
        // start resizing the column.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(coluna) + 10, h->height() / 2));
    }
    // In viewport coordinates, so clicks at this point go to grid.viewport() and not to the grid
    // itself.
    QPoint Celula(int linha, int coluna) const { return grid.visualRect(ds.index(linha, coluna)).center(); }
    QStringList Nomes() const
    {
        QStringList l;
        for (int r = 0; r < ds.rowCount(); ++r)
            l << ds.data(ds.index(r, 0), Qt::DisplayRole).toString();
        return l;
    }
    QColor Pixel(int linha, int coluna, int dx, int dy)
    {
        const QRect r = grid.visualRect(ds.index(linha, coluna));
        // Renders the viewport afresh and reads one pixel; dx and dy count from the cell's top
        // left corner.
        return grid.viewport()->grab().toImage().pixelColor(r.left() + dx, r.top() + dy);
    }

    // Members are destroyed from the last to the first, so the grid goes before its source, the
    // source before the query, and the query before the connection.
    TDBConnection conn;
    std::unique_ptr<TDBQuery> query;
    TDataSource ds;
    TDBGridC grid;
};

TEST_F(Grade, TitleClicksSortInMemoryAndMarkTheTitle)
{
    QStringList eventos;
    grid._03AntesdeOrdenarLista = [&](int c) { eventos << QString("antes %1").arg(c); };
    grid._04DepoisdeOrdenarLista = [&](int c) { eventos << QString("depois %1").arg(c); };
    TDBLookupComboBoxC ordens;
    // An order is chosen in the list beforehand, so that its being cleared by a title click can be
    // seen.
    ordens.AddItem("Por nome", 7);
    ordens.SetKeyValue(7);
    grid._09DBLookupOrdenacao = &ordens;

    // Sorting by title is off at first: the click calls no handler and leaves the title unmarked.
    ClicarTitulo(0);
    EXPECT_TRUE(eventos.isEmpty());
    EXPECT_EQ(Titulo(0), "Nome");

    grid._01OrdenaPorTitulo = true;
    ClicarTitulo(0);
    EXPECT_EQ(Titulo(0), "Nome ↓");
    EXPECT_TRUE(Negrito(0));
    EXPECT_EQ(Nomes(), (QStringList{"Ana", "Bruno", "Carla", "Davi"}));
    // The order now comes from the title, so the list no longer shows one: its key returns to 0
    // and no item is selected.
    EXPECT_EQ(ordens.KeyValue(), 0);
    EXPECT_EQ(ordens.currentIndex(), -1);
    EXPECT_EQ(eventos, (QStringList{"antes 0", "depois 0"}));

    // A second click on the same title turns the order round.
    ClicarTitulo(0);
    EXPECT_EQ(Titulo(0), "Nome ↑");
    EXPECT_EQ(Nomes(), (QStringList{"Davi", "Carla", "Bruno", "Ana"}));

    // Another column starts ascending again and takes the mark from the first. The null sorts
    // before the numbers: Davi, then 10, 20 and 30.
    ClicarTitulo(1);
    EXPECT_EQ(Titulo(0), "Nome");
    EXPECT_FALSE(Negrito(0));
    EXPECT_EQ(Titulo(1), "Valor ↓");
    EXPECT_EQ(Nomes(), (QStringList{"Davi", "Ana", "Carla", "Bruno"}));

    // The cursor follows a row the operator picks in the sorted order.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, Celula(3, 0));
    // Row 3 of the sorted grid is Bruno; in the query's own order it would be Davi.
    EXPECT_EQ(query->FieldByName("nome").AsString(), "Bruno");

    // Sorts by field name without regard to case, and marks the title as a click does.
    grid.Ordenar(QString("NOME"));
    EXPECT_EQ(Titulo(0), "Nome ↓");
    grid.LimparTitulos();
    EXPECT_EQ(Titulo(0), "Nome");
    EXPECT_FALSE(Negrito(0));
}

TEST_F(Grade, StripedRowsAndSelectionColours)
{
    // Away from the text: the right end of a wide cell.
    EXPECT_EQ(Pixel(1, 0, 115, 4), QColor(Qt::white));
    // Rows with an even index, counted from 0, are grey and the others white. Pixel 115 lies five
    // short of the cell's right edge.
    EXPECT_EQ(Pixel(2, 0, 115, 4), QColor(233, 233, 233));
    EXPECT_EQ(Pixel(3, 0, 115, 4), QColor(Qt::white));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, Celula(2, 1));
    // Selects exactly this cell, whatever selection the click itself made.
    grid.selectionModel()->select(ds.index(2, 1), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(Pixel(2, 1, 115, 4), grid.palette().color(QPalette::Active, QPalette::Highlight));
    // Row 0 is not selected and keeps its stripe.
    EXPECT_EQ(Pixel(0, 1, 115, 4), QColor(233, 233, 233));
}

TEST_F(Grade, MarkersShowPicturesAndToggleWithAClick)
{
    // Red and blue occur in neither the stripes nor the text, so one pixel tells which picture was
    // drawn.
    QPixmap verdadeiro(8, 8), falso(8, 8);
    verdadeiro.fill(Qt::red);
    falso.fill(Qt::blue);
    grid._10UsaCampoMarcador = true;
    // A list of field names parted by commas: "ativo" is found in second place, after a blank.
    grid._11CampoMarcador = "outro, ativo";
    grid._12ImgTrue = verdadeiro;
    grid._13ImgFalse = falso;
    int depois = 0, soltou = 0;
    grid._OnDepoisExecutarMarcador = [&] { ++depois; };
    grid._OnMouseUP = [&](QMouseEvent*) { ++soltou; };

    // Centred at the top of the cell: (120 - 8) / 2.
    EXPECT_EQ(Pixel(0, 2, 60, 2), QColor(Qt::red));
    // The picture covers pixels 56 to 63, so 60 falls inside it, and 2 lies within its height of
    // 8. Ana's flag is false, hence the blue one.
    EXPECT_EQ(Pixel(1, 2, 60, 2), QColor(Qt::blue));

    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, Celula(1, 2));
    // The click also made Ana the current row, so the field read here is the one it toggled.
    EXPECT_TRUE(query->FieldByName("ativo").AsBoolean());
    EXPECT_EQ(Pixel(1, 2, 60, 2), QColor(Qt::red));
    EXPECT_EQ(depois, 1);
    EXPECT_EQ(soltou, 1);
    // Another column toggles nothing; the window still hears the click.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, Celula(1, 0));
    EXPECT_TRUE(query->FieldByName("ativo").AsBoolean());
    // The handler named for after the marker runs on this click too, although nothing was toggled,
    // so it must not take a change for granted.
    EXPECT_EQ(depois, 2);
    EXPECT_EQ(soltou, 2);

    // One picture missing: plain text, and the click still toggles.
    grid._13ImgFalse = QPixmap();
    grid.viewport()->update();
    // Bruno's flag is true and its picture is still set, but one picture alone is not used.
    EXPECT_NE(Pixel(0, 2, 60, 2), QColor(Qt::red));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, Celula(0, 2));
    EXPECT_FALSE(query->FieldByName("ativo").AsBoolean());
    EXPECT_EQ(ds.data(ds.index(0, 2), Qt::DisplayRole).toString(), "False");

    // Applied at once when asked: the table holds the toggles.
    grid._11ApplyAposMarcador = true;
    // This click also sends the toggles still pending from before. Rows 1, 2 and 4 were clicked
    // once each and are now reversed; row 3 keeps its true.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, Celula(3, 2));
    TDBQuery check(&conn);
    check.SetSQL("select string_agg(id || '=' || ativo, ' ' order by id) as s from t_grade");
    check.Open();
    EXPECT_EQ(check.FieldByName("s").AsString(), "1=false 2=true 3=true 4=true");
    // Nothing may stay in the cache after the apply, or a later one would send it again.
    EXPECT_FALSE(query->UpdatesPending());
}

TEST_F(Grade, LookupLimparClearsTheKeyAndTheBoundField)
{
    TDBLookupComboBoxC lookup;
    lookup.AddItem("Um", 1);
    lookup.AddItem("Dois", 2);
    int mudou = 0;
    lookup._OnChange = [&] { ++mudou; };
    lookup.SetKeyValue(2);
    EXPECT_EQ(lookup.currentText(), "Dois");
    // Choosing by code counts as a change, as clearing by the menu does below.
    EXPECT_EQ(mudou, 1);
    // Bound after the choice, so the key 2 set above does not reach the field.
    lookup.DataSource = &ds;
    lookup.DataField = "valor";

    // Found by object name, so the caption is checked separately; the fatal check guards the use
    // of the pointer.
    QAction* limpar = lookup.PopupMenu()->findChild<QAction*>("Limpar");
    ASSERT_NE(limpar, nullptr);
    EXPECT_EQ(limpar->text(), "Limpar");
    limpar->trigger();
    EXPECT_EQ(lookup.KeyValue(), 0);
    EXPECT_EQ(lookup.currentIndex(), -1);
    EXPECT_EQ(mudou, 2);
    // The field of the current row, Bruno's 30, becomes null and not 0, although the key reads 0.
    EXPECT_TRUE(query->FieldByName("valor").IsNull());
    // The dataset is left in edit: the clearing is not yet stored.
    EXPECT_EQ(query->GetState(), TDBQuery::State::Edit);
}

// Bound controls show the current row's field, follow the cursor, and put
// what the operator types or clicks into the cached edit only: the table
// changes when the edits are applied, and cancelling them shows the old values.
TEST_F(Grade, BoundControlsShowTheFieldAndWriteIntoTheCachedEdit)
{
    TDBEditC nome, valor;
    TDBComboBoxC combo;
    // Davi is left out on purpose, to see what the combo shows for a value it has no item for.
    combo.addItems({"Ana", "Bruno", "Carla"});
    TDBCheckBox ativo("Ativo");
    nome.SetDataSource(&ds, "nome");
    valor.SetDataSource(&ds, "valor");
    combo.SetDataSource(&ds, "nome");
    ativo.SetDataSource(&ds, "ativo");
    for (QWidget* w : {static_cast<QWidget*>(&nome), static_cast<QWidget*>(&valor), static_cast<QWidget*>(&combo),
                       static_cast<QWidget*>(&ativo)})
        w->show();

    // Binding is enough to show the first row; the cursor has not moved yet.
    EXPECT_EQ(nome.text(), "Bruno");
    EXPECT_EQ(valor.text(), "30");
    EXPECT_EQ(combo.currentText(), "Bruno");
    EXPECT_TRUE(ativo.isChecked());

    // Records count from 0, so 3 is the fourth row.
    query->SetRecNo(3);  // Davi: no such item, no value
    EXPECT_EQ(nome.text(), "Davi");
    // A null number shows as empty text and not as 0, and a combo without a matching item selects
    // nothing rather than keeping Bruno.
    EXPECT_EQ(valor.text(), "");
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_FALSE(ativo.isChecked());

    query->SetRecNo(1);  // Ana
    // With the text selected, typing replaces it instead of adding to it.
    nome.selectAll();
    QTest::keyClicks(&nome, "Alice");
    valor.selectAll();
    QTest::keyClicks(&valor, "12");
    QTest::mouseClick(&ativo, Qt::LeftButton);
    EXPECT_EQ(query->GetState(), TDBQuery::State::Edit);
    EXPECT_EQ(query->FieldByName("nome").AsString(), "Alice");
    EXPECT_EQ(query->FieldByName("valor").AsInteger(), 12);
    EXPECT_TRUE(query->FieldByName("ativo").AsBoolean());
    // A second query reads the table itself, which must still have the old name while the edit is
    // only cached.
    TDBQuery ler(&conn);
    ler.SetSQL("select nome, valor, ativo from t_grade where id = 2");
    ler.Open();
    EXPECT_EQ(ler.FieldByName("nome").AsString(), "Ana");

    // The combo's choice goes in by the operator's pick.
    combo.setFocus();
    // "Alice" is not among the items, so the test does not fix which one the key reaches; it
    // compares the field with whatever the combo then shows.
    QTest::keyClick(&combo, Qt::Key_Down);
    EXPECT_EQ(query->FieldByName("nome").AsString(), combo.currentText());
    const QString escolhido = combo.currentText();

    query->ApplyUpdates();
    // The second query still holds its first result, so it must be run again to see what was
    // applied.
    ler.Refresh();
    EXPECT_EQ(ler.FieldByName("nome").AsString(), escolhido);
    EXPECT_EQ(ler.FieldByName("valor").AsInteger(), 12);
    EXPECT_TRUE(ler.FieldByName("ativo").AsBoolean());

    // Emptying a number field stores null; cancelled edits show the stored values again.
    valor.selectAll();
    QTest::keyClick(&valor, Qt::Key_Backspace);
    EXPECT_TRUE(query->FieldByName("valor").IsNull());
    query->CancelUpdates();
    // Cancelling goes back to the 12 applied above, not to the 10 the row began with.
    EXPECT_EQ(valor.text(), "12");
    EXPECT_EQ(nome.text(), escolhido);
}

}
