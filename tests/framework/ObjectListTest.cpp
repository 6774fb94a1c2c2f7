// Owning lists: positions outside the list fail with the framework's exception, and
// the operations records use to arrange their rows.
#include "DTO.OpcoesItens.h"
#include "vtException.h"
#include "vtObjectList.h"

#include <functional>
#include <gtest/gtest.h>

using namespace vt;

namespace {

std::unique_ptr<TOpcoesItens> Opcao(int32_t codigo, int32_t posicao = 0)
{
    auto o = std::make_unique<TOpcoesItens>();
    o->Codopcoesitens = codigo;
    o->Posicao = posicao;
    return o;
}

TObjectList<TOpcoesItens> Lista(std::initializer_list<int32_t> codigos)
{
    TObjectList<TOpcoesItens> lista;
    for (int32_t c : codigos)
        lista.Add(Opcao(c));
    return lista;
}

QList<int32_t> Codigos(const TObjectList<TOpcoesItens>& lista)
{
    QList<int32_t> out;
    for (const TOpcoesItens& o : lista)
        out << o.Codopcoesitens;
    return out;
}

TEST(ObjectList, PositionsOutsideTheListRaiseArgumentOutOfRange)
{
    using Operacao = std::function<void(TObjectList<TOpcoesItens>&)>;
    const struct {
        const char* nome;
        std::initializer_list<int32_t> itens;
        Operacao op;
    } casos[] = {
        {"[-1]", {1, 2}, [](auto& l) { (void)l[-1]; }},
        {"[Count]", {1, 2}, [](auto& l) { (void)l[2]; }},
        {"[0] of empty", {}, [](auto& l) { (void)l[0]; }},
        {"First of empty", {}, [](auto& l) { (void)l.First(); }},
        {"Last of empty", {}, [](auto& l) { (void)l.Last(); }},
        {"Delete of empty", {}, [](auto& l) { l.Delete(0); }},
        {"Delete(Count)", {1}, [](auto& l) { l.Delete(1); }},
        {"Extract of empty", {}, [](auto& l) { l.Extract(0); }},
        {"Extract(-1)", {1}, [](auto& l) { l.Extract(-1); }},
        {"Insert(Count + 1)", {1}, [](auto& l) { l.Insert(2, Opcao(9)); }},
        {"Insert(-1)", {}, [](auto& l) { l.Insert(-1, Opcao(9)); }},
        {"at() through the generic view", {1}, [](auto& l) { static_cast<TEntityList&>(l).at(1); }},
    };
    for (const auto& c : casos) {
        auto lista = Lista(c.itens);
        try {
            c.op(lista);
            ADD_FAILURE() << c.nome << ": no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(), QString("Argument out of range")) << c.nome;
        } catch (...) {
            ADD_FAILURE() << c.nome << ": not the framework's exception";
        }
        // A refused operation leaves the list as it was.
        EXPECT_EQ(Codigos(lista), QList<int32_t>(c.itens)) << c.nome;
    }
}

TEST(ObjectList, InsertIndexOfRemoveAndSort)
{
    auto lista = Lista({1, 2, 3});
    lista.Insert(0, Opcao(10));
    lista.Insert(2, Opcao(20));
    TOpcoesItens& ultimo = lista.Insert(lista.Count(), Opcao(30));
    EXPECT_EQ(Codigos(lista), (QList<int32_t>{10, 1, 20, 2, 3, 30}));
    EXPECT_EQ(&ultimo, &lista.Last());

    // IndexOf and Remove go by identity: an equal copy is not the element.
    EXPECT_EQ(lista.IndexOf(lista[3]), 3);
    const auto copia = Opcao(2);
    EXPECT_EQ(lista.IndexOf(*copia), -1);
    EXPECT_EQ(lista.Remove(*copia), -1);
    EXPECT_EQ(lista.Remove(lista[2]), 2);
    EXPECT_EQ(Codigos(lista), (QList<int32_t>{10, 1, 2, 3, 30}));

    // Stable: equal positions keep the order they had.
    TObjectList<TOpcoesItens> porPosicao;
    for (auto [codigo, posicao] : {std::pair{1, 3}, {2, 1}, {3, 3}, {4, 2}, {5, 1}})
        porPosicao.Add(Opcao(codigo, posicao));
    porPosicao.Sort([](const TOpcoesItens& a, const TOpcoesItens& b) { return a.Posicao < b.Posicao; });
    EXPECT_EQ(Codigos(porPosicao), (QList<int32_t>{2, 5, 4, 1, 3}));
    TOpcoesItens* primeiro = &porPosicao.First();
    porPosicao.Sort([](const TOpcoesItens& a, const TOpcoesItens& b) { return a.Codopcoesitens > b.Codopcoesitens; });
    EXPECT_EQ(Codigos(porPosicao), (QList<int32_t>{5, 4, 3, 2, 1}));
    EXPECT_EQ(primeiro, &porPosicao[3]);  // elements move, not copies
}

// A result list reached from a temporary handle would dangle once the handle is gone:
// only a named handle gives the list itself; the temporary gives rows and a range.
template <typename H>
concept ListaDeTemporario = requires(H&& h) { *std::move(h); } || requires(H&& h) { std::move(h).Lista(); };
template <typename H>
concept ListaDeNomeado = requires(const H& h) { { *h } -> std::same_as<TObjectList<TOpcoesItens>&>; h.Lista(); };
static_assert(!ListaDeTemporario<TItens<TOpcoesItens>>);
static_assert(ListaDeNomeado<TItens<TOpcoesItens>>);
static_assert(!std::is_convertible_v<TItens<TOpcoesItens>, TObjectList<TOpcoesItens>&>);
static_assert(!std::is_constructible_v<TObjectList<TOpcoesItens>&, TItens<TOpcoesItens>>);

} // namespace
