// Tables and table orders on the suite's local database: the order's left joins over
// a customer or sale that is gone, the table's joins over an order that is not
// there, the slots that belong to no record, and the table controller's reads (a
// table by code or by name read as a number, with its order, items and payments).
#include "Controller.Mesa.h"
#include "DBComponents.h"
#include "RecordsFixture.h"
#include "vtDateTime.h"

#include <algorithm>

using namespace vt;
using orderstest::Registros;

namespace {

class Mesas : public Registros {
protected:
    void SetUp() override
    {
        Registros::SetUp();
        // The tests expect exact rows, and one takes whichever table comes first without a filter,
        // so rows left over in these tables would change the results.
        Esvazia({"produtopedido", "produto", "pedido", "mesa", "vendedor", "venda"});
    }

    // Keeps the order in which the items were read, because the tests also check that they come by
    // insertion time.
    static QList<int32_t> Sequencias(const TObjectList<TProdutoPedido>& itens)
    {
        QList<int32_t> r;
        for (const TProdutoPedido& i : itens)
            r << i.Sequencia;
        return r;
    }
    // Sorts the codes, so the tests check which payments are read and leave their order open.
    static QList<int32_t> Codigos(const TObjectList<TPagamentoParcial>& pagamentos)
    {
        QList<int32_t> r;
        for (const TPagamentoParcial& p : pagamentos)
            r << p.Codpagamentoparcial;
        std::sort(r.begin(), r.end());
        return r;
    }
};

// ---------------------------------------------------------------- the order record

TEST_F(Mesas, AnOrderReadsWithoutItsCustomerOrSale)
{
    // Customer 5 and sale 8 are the rows that exist; the cases below use 99 and 98 for ones that
    // do not.
    Local("insert into cliente (codcliente, razaosocialnome, telefone, email) values (5, 'Carla', '1133', 'c@x'); "
          "insert into venda (codvenda, numeronf, dfe_status) values (8, 412, 'AUTORIZADA')");
    struct Caso {
        const char* nome;
        const char* cliente; // codcliente, codvenda as stored
        const char* venda;
        const char* razao;
        const char* telefone;
        int32_t numeronf;
        const char* dfe;
    } casos[] = {
        {"both there", "5", "8", "Carla", "1133", 412, "AUTORIZADA"},
        {"customer gone", "99", "8", "", "", 412, "AUTORIZADA"},
        {"sale gone", "5", "98", "Carla", "1133", 0, ""},
        {"neither set", "null", "null", "", "", 0, ""},
    };
    int32_t codigo = 20;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ++codigo;
        // The first arg fills %1 and the two-argument one fills %2 and %3 together. The codes are
        // pasted as text, so "null" is stored as a real null. The orders get the keys 21 to 24.
        Local(QString("insert into pedido (codpedido, codcliente, codvenda, valortotalgeral, datahoraabertura, "
                      "situacao, qtdrodizio) values (%1, %2, %3, 42.5, '2026-03-07 20:15:30', 'Aberto', 2)")
                  .arg(codigo)
                  .arg(c.cliente, c.venda));
        const auto p = TController_Mesa::GetPedido(codigo);
        EXPECT_EQ(p->CodPedido, codigo);
        // The joined members are plain strings and a number: with the customer or sale gone they
        // read as "" and 0, while the order's own values below stay the same in all four cases.
        EXPECT_EQ(p->RazaoSocialNome, c.razao);
        EXPECT_EQ(p->Telefone, c.telefone);
        EXPECT_EQ(p->NumeroNf, c.numeronf);
        EXPECT_EQ(p->Dfe_Status, c.dfe);
        EXPECT_DOUBLE_EQ(p->ValorTotalGeral, 42.5);
        // The moment is held as a floating-point number, so it is compared with a small tolerance
        // and not for equality.
        EXPECT_NEAR(p->Datahoraabertura.value, EncodeDateTime(2026, 3, 7, 20, 15, 30, 0), 1e-8);
        EXPECT_EQ(p->Situacao, "Aberto");
        EXPECT_EQ(p->QtdRodizio, 2);
        // GetPedido reads the order alone and leaves both slots null. GetMesa is the call that
        // reads the lists and links them.
        EXPECT_EQ(p->Produtos, nullptr);
        EXPECT_EQ(p->Pagamentos, nullptr);
    }
    // A key without a row still gives a record to look at, with CodPedido 0, and not a null
    // pointer. Order 21 does exist, so -21 shows that the sign is not dropped.
    for (int32_t chave : {99, 0, -21})
        EXPECT_EQ(TController_Mesa::GetPedido(chave)->CodPedido, 0) << chave;
}

TEST(MesaColunas, TheSlotsAreNoColumnsAndJoinedColumnsAreNeverWritten)
{
    const QStringList pedido = orderstest::SelectDe(TPedido::StaticClassInfo(), true);
    // 39 columns are read, among them the five joined ones checked next. The insert further down
    // writes 34, which is 39 less those five.
    EXPECT_EQ(pedido.size(), 39);
    for (const char* junta : {"c.razaosocialnome", "v.numeronf", "v.dfe_status", "c.telefone", "c.email"})
        EXPECT_TRUE(pedido.contains(junta)) << junta;
    // Nine of the sixteen columns carry the prefix m and belong to the table itself; they are the
    // nine written at the end of this test. The others come from the joins. The waiter's nome is
    // read as garcom because m.nome is already the table's name.
    EXPECT_EQ(orderstest::SelectDe(TMesa::StaticClassInfo(), true),
              QStringList({"m.codmesa", "m.nome", "m.status", "m.nomecliente", "m.fecharmesa", "m.codpedido",
                           "p.numpessoas", "v.nome as garcom", "pp.producaopendente", "v.codvendedor",
                           "p.valortotalgeral", "tp.totalpago", "m.dataultimoitem", "m.telefonecliente",
                           "m.nomecliente2", "p.qtdrodizio"}));

    // Filled slots change nothing that is written.
    TObjectList<TProdutoPedido> itens;
    TObjectList<TPagamentoParcial> pagamentos;
    TPedido p;
    // The slots take the addresses of objects owned elsewhere, here lists on the stack. They must
    // outlive any use made of them through the order.
    p.Produtos = &itens;
    p.Pagamentos = &pagamentos;
    const QStringList insPedido = orderstest::InsertDe(p, true);
    EXPECT_EQ(insPedido.size(), 34) << insPedido.join(", ").toStdString();
    // A dot would mean that a column kept its select prefix, such as c.telefone, and so came from
    // a join.
    for (const QString& c : insPedido)
        EXPECT_FALSE(c.startsWith("produtos") || c.startsWith("pagamentos") || c.contains('.')) << c.toStdString();
    TMesa m;
    m.Pedido = &p;
    EXPECT_EQ(orderstest::InsertDe(m, true),
              QStringList({"codmesa", "nome", "status", "nomecliente", "fecharmesa", "codpedido", "dataultimoitem",
                           "telefonecliente", "nomecliente2"}));
}

TEST(MesaSlots, FreeingATableOrAnOrderLeavesWhatWasPutInItsSlots)
{
    // On the stack: a record that freed them would abort here.
    TObjectList<TProdutoPedido> itens;
    itens.Add(std::make_unique<TProdutoPedido>());
    TObjectList<TPagamentoParcial> pagamentos;
    // Declared outside the inner block, like the two lists, so that all three are still alive when
    // the records pointing at them are freed.
    TPedido pedido;
    {
        // Both records are freed at the end of the block, with their slots still filled.
        auto mesa = std::make_unique<TMesa>();
        auto outro = std::make_unique<TPedido>();
        outro->Produtos = &itens;
        outro->Pagamentos = &pagamentos;
        mesa->Pedido = &pedido;
    }
    EXPECT_EQ(itens.Count(), 1);
    // Reaches into the item itself: the list keeping its count would not prove that what it holds
    // is still there.
    EXPECT_EQ(itens[0].Acrescimos.Count(), 0);
}

// ---------------------------------------------------------------- the table controller

TEST_F(Mesas, ATableIsFoundByCodeElseByItsNameReadAsANumber)
{
    // Names 7 and 07 are the same number but different texts, which lets the cases show how the
    // name is compared. Table 3 is named 0, the number that a text without digits turns into.
    Local("insert into mesa (codmesa, nome) values (1, '7'), (2, '07'), (3, '0'), (5, '12')");
    // No filter: the first row of the table's own select, whatever order the server gives.
    const int32_t primeira = TController_Mesa::GetDaoMesa()->Find(0).Itens()[0].Codmesa;
    // A positive code decides alone, even when it finds nothing. Otherwise a name that is not
    // empty is turned into a number and that number is looked up as text: "007" and "07" both
    // become 7 and find table 1, not table 2, and "Varanda" becomes 0 and finds table 3. With
    // neither, no filter is set and the first row is taken.
    struct Caso {
        const char* nome;
        int32_t codmesa;
        const char* texto;
        int32_t esperada;
    } casos[] = {
        {"the code ignores the name", 5, "7", 5},
        {"a code no table has finds nothing", 99, "7", 0},
        {"leading zeros read as the plain number", 0, "007", 1},
        {"a stored 07 answers to no name", 0, "07", 1},
        {"a name that is no number looks for 0", 0, "Varanda", 3},
        {"a negative code counts as none", -5, "12", 5},
        {"no code, no name: the first row", 0, "", primeira},
    };
    for (const Caso& c : casos) {
        const TMesaLida lida = TController_Mesa::GetMesa(c.codmesa, c.texto, false, true, true, true);
        // The table is there even when nothing was found; a Codmesa of 0 is how the caller tells,
        // as in the case of code 99.
        ASSERT_NE(lida.Mesa, nullptr) << c.nome;
        EXPECT_EQ(lida.Mesa->Codmesa, c.esperada) << c.nome;
    }

    Local("delete from mesa");
    // Asks for the order as well, with no table left to take its key from.
    const TMesaLida vazia = TController_Mesa::GetMesa(0, "", true, false, false, false);
    EXPECT_EQ(vazia.Mesa->Codmesa, 0);
    EXPECT_EQ(vazia.Mesa->Nome, "");
    ASSERT_NE(vazia.Pedido, nullptr) << "no table still carries an order of key 0";
    EXPECT_EQ(vazia.Pedido->CodPedido, 0);
}

TEST_F(Mesas, ATableWithoutAnOrderGivesAnOrderOfKeyZeroWithEmptyLists)
{
    Local("insert into formapagamento (codformapagamento, descricao) values (1, 'Dinheiro'); "
          "insert into produto (codproduto, descricao) values (1, 'Suco'); "
          "insert into mesa (codmesa, nome, status, codpedido) values (4, '4', 'Livre', null); "
          // Rows stored under order 0 belong to no order: 0 is never a key.
          "insert into produtopedido (sequencia, codpedido, codproduto, situacao) values (1, 0, 1, 'Válido'); "
          "insert into pagamentoparcial (codpagamentoparcial, codpedido, codformapagamento, cancelado) "
          "values (1, 0, 1, false)");
    // The stored rows of order 0 are the trap: a read that simply filtered on codpedido = 0 would
    // bring one item and one payment, and the counts below would be 1.
    const TMesaLida lida = TController_Mesa::GetMesa(4, "", true, true, true, true);
    EXPECT_EQ(lida.Mesa->Status, "Livre");
    // The null codpedido reads as 0, and the members filled by the joins fall back to 0, "" and
    // false. Only DataUltimoItem can say that it has no value.
    EXPECT_EQ(lida.Mesa->Codpedido, 0);
    EXPECT_EQ(lida.Mesa->Numpessoas, 0);
    EXPECT_EQ(lida.Mesa->Garcom, "");
    EXPECT_FALSE(lida.Mesa->ProducaoPendente);
    EXPECT_EQ(lida.Mesa->TotalPago, 0);
    EXPECT_FALSE(lida.Mesa->DataUltimoItem.GetHasValue());
    ASSERT_NE(lida.Pedido, nullptr);
    EXPECT_EQ(lida.Pedido->CodPedido, 0);
    // The result owns the order and the lists, and the slots only point at them. Table, order and
    // lists must therefore be used while the TMesaLida is alive.
    EXPECT_EQ(lida.Mesa->Pedido, lida.Pedido.get());
    ASSERT_NE(lida.Produtos, nullptr);
    ASSERT_NE(lida.Pagamentos, nullptr);
    // A list that was asked for and has no rows is an empty list, not null. Null means that it was
    // not read, as in the call below.
    EXPECT_EQ(lida.Produtos->Count(), 0);
    EXPECT_EQ(lida.Pagamentos->Count(), 0);
    EXPECT_EQ(lida.Pedido->Produtos, lida.Produtos.get());
    EXPECT_EQ(lida.Pedido->Pagamentos, lida.Pagamentos.get());

    // Without Pedido the list flags count for nothing.
    const TMesaLida nua = TController_Mesa::GetMesa(4, "", false, true, true, true);
    EXPECT_EQ(nua.Mesa->Codmesa, 4);
    EXPECT_EQ(nua.Mesa->Pedido, nullptr);
    EXPECT_EQ(nua.Pedido, nullptr);
    EXPECT_EQ(nua.Produtos, nullptr);
    EXPECT_EQ(nua.Pagamentos, nullptr);
}

// Table 1 ("1") with order 10, waited on by Rui; its items by insertion time:
// 3 cancelled (20:00), 2 (20:05, not yet printed), 1 (20:10), 4 an add-on of 1,
// 5 with situacao null, 6 whose product is gone, 7 of another order. Its
// payments: 1 kept (50 with 8 change), 2 cancelled, 3 with a null flag, 4 whose
// form is gone, 5 of another order.
class MesaComPedido : public Mesas {
protected:
    // Runs after the emptying done in Mesas. Product 99 and payment form 9 are used without being
    // inserted, which gives the rows whose joined record is gone.
    void SetUp() override
    {
        Mesas::SetUp();
        Local("insert into formapagamento (codformapagamento, descricao) values (1, 'Dinheiro'), (2, 'Pix'); "
              "insert into produto (codproduto, descricao) values (1, 'Pizza'), (2, 'Borda'); "
              "insert into vendedor (codvendedor, nome) values (3, 'Rui'); "
              "insert into pedido (codpedido, codmesa, codvendedor, numpessoas, valortotalgeral, qtdrodizio) "
              "values (10, 1, 3, 4, 120.5, 2), (11, 2, null, 1, 9, 0); "
              "insert into mesa (codmesa, nome, status, codpedido, dataultimoitem) values "
              "(1, '1', 'Ocupada', 10, '2026-03-07 20:10:00'), (2, '2', 'Ocupada', 11, null); "
              "insert into produtopedido (sequencia, codpedido, codproduto, sequenciaacrescimo, situacao, "
              "datahorainsercao, impressao) values "
              "(1, 10, 1, 0, 'Válido', '2026-03-07 20:10:00', '1'), "
              "(2, 10, 1, 0, 'Válido', '2026-03-07 20:05:00', null), "
              "(3, 10, 1, 0, 'Cancelado', '2026-03-07 20:00:00', null), "
              "(4, 10, 2, 1, 'Válido', '2026-03-07 20:10:00', '1'), "
              "(5, 10, 1, 0, null, '2026-03-07 20:20:00', '1'), "
              "(6, 10, 99, 0, 'Válido', '2026-03-07 20:30:00', '1'), "
              "(7, 11, 1, 0, 'Válido', '2026-03-07 19:00:00', '1'); "
              "insert into pagamentoparcial (codpagamentoparcial, codpedido, codformapagamento, valorpago, troco, "
              "cancelado) values (1, 10, 1, 50, 8, false), (2, 10, 2, 30, 0, true), (3, 10, 1, 20, 0, null), "
              "(4, 10, 9, 10, 0, false), (5, 11, 1, 9, 0, false)");
    }
};

TEST_F(MesaComPedido, ATableWithItsOrderItemsAndPayments)
{
    // Item 3 is left out as cancelled, and so is item 5, whose null situacao does not count as
    // valid; both come back when cancelled items are asked for. Item 4 is an add-on, item 6 has no
    // product to join and item 7 is on order 11, so those three are in neither list.
    struct Caso {
        bool cancelados;
        QList<int32_t> itens;
    } casos[] = {{false, {2, 1}}, {true, {3, 2, 1, 5}}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cancelados ? "with cancelled items" : "without cancelled items");
        // Code 0 sends the search to the name: "01" is read as 1 and finds the table named "1".
        const TMesaLida lida = TController_Mesa::GetMesa(0, "01", true, true, true, c.cancelados);
        const TMesa& m = *lida.Mesa;
        EXPECT_EQ(m.Codmesa, 1);
        EXPECT_EQ(m.Codpedido, 10);
        EXPECT_EQ(m.Garcom, "Rui");
        EXPECT_EQ(m.CodVendedor, 3);
        EXPECT_EQ(m.Numpessoas, 4);
        EXPECT_DOUBLE_EQ(m.ValorTotalGeral, 120.5);
        EXPECT_EQ(m.QtdRodizio, 2);
        EXPECT_TRUE(m.ProducaoPendente) << "item 2 was not printed yet";
        EXPECT_NEAR(m.DataUltimoItem.GetValueOrDefault().value, EncodeDateTime(2026, 3, 7, 20, 10, 0, 0), 1e-8);
        // What is paid is what the payments listed below bring, less the change.
        EXPECT_DOUBLE_EQ(m.TotalPago, 42);

        // The total of 42 just checked is 50 less 8, from payment 1 alone. Counting the row with
        // the null flag would add 20, and the one without a form 10.
        ASSERT_NE(lida.Pedido, nullptr);
        EXPECT_EQ(lida.Pedido->CodPedido, 10);
        EXPECT_EQ(m.Pedido, lida.Pedido.get());
        // Never add-ons, whatever is asked; never cancelled payments either.
        EXPECT_EQ(Sequencias(*lida.Produtos), c.itens);
        // The last argument of GetMesa acts on the items only. Even when it is true, payment 2
        // (cancelled) and payment 3 (null flag) stay out.
        EXPECT_EQ(Codigos(*lida.Pagamentos), QList<int32_t>({1}));
        EXPECT_EQ(lida.Pedido->Produtos, lida.Produtos.get());
        EXPECT_EQ(lida.Pedido->Pagamentos, lida.Pagamentos.get());
    }

    // Only the lists asked for.
    const TMesaLida semItens = TController_Mesa::GetMesa(1, "", true, false, true, true);
    // A list not asked for leaves both the result's member and the order's slot null, so a caller
    // has to test them before use.
    EXPECT_EQ(semItens.Produtos, nullptr);
    EXPECT_EQ(semItens.Pedido->Produtos, nullptr);
    EXPECT_EQ(Codigos(*semItens.Pagamentos), QList<int32_t>({1}));

    // Table 2: everything printed, no waiter.
    const TMesaLida outra = TController_Mesa::GetMesa(2, "", false, false, false, false);
    // No order is asked for here, yet the total paid and the pending flag are filled: they come
    // with the table's own select.
    EXPECT_FALSE(outra.Mesa->ProducaoPendente);
    EXPECT_EQ(outra.Mesa->Garcom, "");
    EXPECT_DOUBLE_EQ(outra.Mesa->TotalPago, 9);
    EXPECT_FALSE(outra.Mesa->DataUltimoItem.GetHasValue());
}

TEST_F(MesaComPedido, AnOrdersItemsByInsertionTimeAndItsPayments)
{
    // The two flags work independently: one adds items 3 and 5, the other adds item 4. Item 6 is
    // missing even with both on, since its product is gone.
    struct Caso {
        bool cancelados, acrescimos;
        QList<int32_t> esperados;
    } casos[] = {
        {false, false, {2, 1}},
        {true, false, {3, 2, 1, 5}},
        {false, true, {2, 1, 4}},
        {true, true, {3, 2, 1, 4, 5}},
    };
    for (const Caso& c : casos) {
        const auto itens = TController_Mesa::GetProdutos(10, c.cancelados, c.acrescimos);
        QList<int32_t> lidos = Sequencias(*itens);
        // Items 1 and 4 share their insertion time: no order between them is promised.
        if (lidos.contains(4) && lidos.indexOf(4) < lidos.indexOf(1))
            lidos.swapItemsAt(lidos.indexOf(4), lidos.indexOf(1));
        // Only items 1 and 4 were swapped into a fixed order. Any other item out of its place by
        // time still fails.
        EXPECT_EQ(lidos, c.esperados) << "cancelados " << c.cancelados << " acrescimos " << c.acrescimos;
    }
    // A null flag counts as cancelled here too: payment 3 appears only when cancelled ones are
    // asked for. Payment 4 appears in neither read, for want of its form.
    EXPECT_EQ(Codigos(*TController_Mesa::GetPagamentos(10, false)), QList<int32_t>({1}));
    EXPECT_EQ(Codigos(*TController_Mesa::GetPagamentos(10, true)), QList<int32_t>({1, 2, 3}));
    // Key 0 gives an empty list that can be used at once, not a null pointer.
    EXPECT_EQ(TController_Mesa::GetProdutos(0, true, true)->Count(), 0);
    EXPECT_EQ(TController_Mesa::GetPagamentos(0, true)->Count(), 0);
}

TEST_F(MesaComPedido, NomeIsTheTablesNameAndGarcomTheWaiters)
{
    // Each value is tried on both columns. If "nome" reached the waiter's column, "Rui" would find
    // table 1 instead of nothing.
    struct Caso {
        const char* coluna;
        const char* valor;
        QList<int32_t> mesas;
    } casos[] = {{"nome", "1", {1}}, {"nome", "Rui", {}}, {"garcom", "Rui", {1}}, {"garcom", "1", {}}};
    for (const Caso& c : casos) {
        // A new DAO for each case, so the previous condition does not narrow this search.
        auto dao = TController_Mesa::GetDaoMesa();
        QList<int32_t> achadas;
        for (const TMesa& m : dao->AddWhere(c.coluna, QString(c.valor), TCVWhere::twIgual).Find(0).Itens())
            achadas << m.Codmesa;
        EXPECT_EQ(achadas, c.mesas) << c.coluna << " = " << c.valor;
    }
}

TEST_F(MesaComPedido, AFailedLaterReadReachesTheCaller)
{
    {
        // PostgreSQL can undo a rename inside a transaction, so the column is broken for this
        // block only. The controller meets the uncommitted rename because it reads within the same
        // transaction.
        plat::TDBTransaction transacao(Conn);
        Local("alter table produtopedido rename column situacao to situacao_antiga");
        try {
            TController_Mesa::GetMesa(1, "", true, true, true, false);
            // Records the failure without leaving the test, so the rollback below still runs.
            ADD_FAILURE() << "the items' read should have failed";
        } catch (const std::exception& e) {
            // The message has to name the renamed column; an error from some other cause would not
            // pass.
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains("situacao")) << e.what();
        }
        // After a failed statement PostgreSQL refuses further ones until the transaction ends. The
        // rollback clears that state and brings the column name back.
        transacao.Rollback();
    }
    // The same call as the failed one, now with its normal result, shows that the error left
    // nothing behind on the connection.
    EXPECT_EQ(Sequencias(*TController_Mesa::GetMesa(1, "", true, true, true, false).Produtos),
              QList<int32_t>({2, 1}));
}

} // namespace
