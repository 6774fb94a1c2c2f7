#include "uImportadorPedidos.h"
#include "Clock.h"
#include "Controller.Cliente.h"
#include "Controller.Entrega.h"
#include "Controller.EntregaIntegracao.h"
#include "DBComponents.h"
#include "uClientePorTelefone.h"
#include "uComando.h"
#include "uFormatos.h"
#include "uOrigemPedido.h"
#include "uPedidoNaLoja.h"
#include "uRelatorioSync.h"
#include "vtConexaoLocal.h"
#include "vtEstoque.h"
#include "vtPoolQuery.h"
#include "vtUnidadeConjunta.h"

#include <cmath>
#include <optional>

namespace {

// Both forms of the order's telephone, as the passes' looks bind them.
const char* const kFormasDoTelefone = "array[cast(:telefone as text), cast(:telefone2 as text)]";

// Where the order stands and, when `buscar` and it stands nowhere in the
// shop, the keys of the customers its telephone finds, each locked as it is
// found (`for no key update`), in one statement: the one the import updates
// is decided on under its lock, and no write after waits for it. Both forms
// of the telephone in one `any`: on a table read whole (a young shop, without
// statistics) each customer's digits are worked out once, not once a form; on
// a large one the index on those digits is read, which gives them in the
// digits' order: `ctid` puts them back in the order the table holds them, in
// which a read of the table or of the index's bitmap (the two forms' plans)
// gave them, so the customer updated, the first, is the one it always was.
// Only when that look finds nobody are the stored digits alone compared (d),
// in the same order. Each look gives its keys as one array, so the statement
// is one row and the second look is planned once, not once for each customer
// the planner expects of the first (on a shop read whole, a cost that
// compiled the statement on every order).
QString TextoNaLojaECliente(clienteportelefone::TLeitura leitura)
{
    const QString formas = QLatin1String(kFormasDoTelefone);
    const QString chaves = QStringLiteral("select array_agg(s.codcliente order by s.ctid) as codigos from (select "
                                          "codcliente, ctid from cliente where ");
    return QStringLiteral("select ") + pedidonaloja::Colunas() +
           QStringLiteral(", coalesce(c.codigos[1], d.codigos[1]) as codcliente from ") + pedidonaloja::Origem() +
           pedidonaloja::Juncoes() + QStringLiteral(" left join lateral (") + chaves +
           QStringLiteral("cast(:buscar as boolean) and ") + pedidonaloja::ForaDaLoja() + QStringLiteral(" and ") +
           clienteportelefone::SqlCadeia() + QStringLiteral(" = any(") + formas +
           QStringLiteral(") order by ctid for no key update) as s) as c on true left join lateral (") + chaves +
           QStringLiteral("c.codigos is null and cast(:buscar as boolean) and ") + pedidonaloja::ForaDaLoja() +
           QStringLiteral(" and ") + clienteportelefone::SqlPelosDigitos(leitura, formas) +
           QStringLiteral(" order by ctid for no key update) as s) as d on true");
}

// The back-office pass's customers of the order's telephone, as the passes'
// look finds them: by the chain, else by the digits alone, the first the
// table holds first.
QString TextoVerificarCliente(clienteportelefone::TLeitura leitura)
{
    const QString cadeia = clienteportelefone::SqlCadeia();
    return QStringLiteral("with primeira as (select * from cliente where %1 = :telefone or %1 = :telefone2) select * "
                          "from primeira union all (select * from cliente where not exists (select 1 from primeira) "
                          "and %2 order by ctid)")
        .arg(cadeia, clienteportelefone::SqlPelosDigitos(leitura, QLatin1String(kFormasDoTelefone)));
}

}  // namespace

// The statements of the order passes, each prepared once on its connection.
struct TImportadorPedidos::TComandos {
    explicit TComandos(plat::TDBConnection& local, plat::TDBConnection& nuvem)
        : NaLoja(local, pedidonaloja::Sql()),
          // A pass's cancellation of a delivery's row.
          CancelarEntrega(local, "update entrega set status = 'Cancelada' where codentrega = :codentrega"),
          VerificaCidade(local,
                         "select codcidade, nomecidade, UF from( Select codcidade,nomecidade, UF from cidade ) as sql "
                         "where upper(remove_acento(nomecidade)) = upper(remove_acento(:nomecidade)) and uf = :uf"),
          // The customer's looks read every customer until the shop tells
          // whether its index serves the digits' look (PrepararBuscaDeCliente).
          VerificarCliente(local, TextoVerificarCliente(clienteportelefone::TLeitura::TodosOsClientes), "cliente",
                           "codcliente"),
          NaLojaECliente(local, TextoNaLojaECliente(clienteportelefone::TLeitura::TodosOsClientes)),
          // The restaurant's customer, written with the numbering lock after
          // it: new, or the one the look locked.
          ClienteNovoENumeracao(local,
                                TController_Entrega::SqlEscritaESequenciaDaImportacao(QStringLiteral(
                                    "insert into cliente (razaosocialnome, cep, logradouro, numero, complemento, "
                                    "bairro, telefone, email, datacadastro, codcidade) values (:razaosocialnome, :cep, "
                                    ":logradouro, :numero, :complemento, :bairro, :telefone, :email, :datacadastro, "
                                    ":codcidade) returning codcliente"))),
          ClienteAtualizadoENumeracao(
              local, TController_Entrega::SqlEscritaESequenciaDaImportacao(QStringLiteral(
                         "update cliente set observacao = :observacao, razaosocialnome = :razaosocialnome, cep = :cep, "
                         "logradouro = :logradouro, numero = :numero, complemento = :complemento, bairro = :bairro, "
                         "telefone = :telefone, email = :email where codcliente = :codcliente returning codcliente"))),
          InsereCliente(local,
                        "insert into cliente (razaosocialnome, cep, logradouro, numero, complemento, bairro, telefone, "
                        "email, datacadastro, codcidade) values (:razaosocialnome, :cep, :logradouro, :numero, "
                        ":complemento, :bairro, :telefone, :email, :datacadastro, :codcidade) RETURNING codcliente;"),
          // The delivery and the record of its platform database, in one statement.
          InsereEntrega(local, origempedido::SqlEscritaRegistrada(
                                   "entrega",
                                   QStringLiteral(
                                       "insert into entrega (datahorasolicitacao, codcliente, totalprodutos, "
                                       "taxaentrega, taxatotalgeral, observacoes, status, tipo, troco, "
                                       "pagamentoemdinheiro, desconto, acrescimo, descontoentrega, acrescimoentrega, "
                                       "codigopedidotarunedelivery, sequenciadiariabalcao, sequenciadiariaentrega, "
                                       "datahorafechamento, formapagamento, pgto) values (:datahorasolicitacao, "
                                       ":codcliente, :totalprodutos, :taxaentrega, :taxatotalgeral, :observacoes, "
                                       ":status, :tipo, :troco, :pagamentoemdinheiro, :desconto, :acrescimo, "
                                       ":descontoentrega, :acrescimoentrega, :codigopedidotarunedelivery, "
                                       ":sequenciadiariabalcao, :sequenciadiariaentrega, :datahorafechamento, null, "
                                       "null)"),
                                   QStringLiteral("codentrega"))),
          ZerarSequenciaEntrega(local, "update configuracao set Zerarsequenciadiaria = :zerar"),
          ZerarSequenciaBalcao(local, "update configuracao set Zerarsequenciadiariabalcao = :zerar"),
          // Locked before the numbering is: its write then waits for no till.
          TabEntrega(local,
                     "select codentrega, formapagamento, pgto, pagamentoemdinheiro, troco, taxatotalgeral, tipo, "
                     "sequenciadiariaentrega, sequenciadiariabalcao from entrega where codentrega=:codentrega for no "
                     "key update",
                     "entrega", "codentrega"),
          FormaPagamento(local, "select codformapagamento, descricao from formapagamento where codformapagamento "
                                "=:codformapagamento"),
          InserePagamento(local, "insert into pagamentoparcial (codpedido, codentrega, codformapagamento, valorpago, "
                                 "descformapgto, troco, horapagamento, datahorainsercao) values (:codpedido, "
                                 ":codentrega, :codformapagamento, :valorpago, :descformapgto, :troco, "
                                 ":horapagamento, :datahorainsercao)"),
          VerificarQTDItensEntregaOrvalis(local,
                                          "select count(*)  as qtd from produtoentrega e where codentrega=:codentrega"),
          VerificarQTDItensEntregaNuvem(nuvem,
                                        "select count(*) as qtd from ws_pedidos_itens ip inner join ws_itens i on "
                                        "i.id=ip.ID_PRODUTO where ip.ID_WS_PEDIDOS =:pedido_id;"),
          ApagarItensEntrega(local, "delete from produtoentrega where codentrega = :codentrega"),
          ApagarPagamentosEntrega(local, "delete from pagamentoparcial where codentrega = :codentrega"),
          ApagarEntrega(local, "delete from entrega where codentrega = :codentrega"),
          // The account filter keeps a flag from ever touching another account's order.
          AtualizarEnviadoPedido(nuvem, "update ws_pedidos set enviado = :enviado where id = :id and user_id = :user_id"),
          EnviadoPedido(nuvem, "select enviado from ws_pedidos where id = :id and user_id = :user_id"),
          VerificaFormaPagamento(local, "select * from formapagamento where upper(descricao) = upper(:descricao)"),
          // The back-office order and the record of its platform database.
          InserePedido(local, origempedido::SqlEscritaRegistrada(
                                  "pedidovenda",
                                  QStringLiteral(
                                      "insert into pedidovenda (codcliente, codcidade, codigopedidotarunedelivery, "
                                      "codformapagamento, datapedido, desconto, valorfrete, acrescimo, observacao, "
                                      "valortotalpedido, valortotalprodutos, tipo, status, clientecadastrado, "
                                      "valortroco, datahorapedidovenda, codvendedor, dataentrega) values "
                                      "(:codcliente, :codcidade, :codigopedidotarunedelivery, :codformapagamento, "
                                      ":datapedido, :desconto, :valorfrete, :acrescimo, :observacao, "
                                      ":valortotalpedido, :valortotalprodutos, :tipo, :status, :clientecadastrado, "
                                      ":valortroco, :datahorapedidovenda, :codvendedor, :dataentrega)"),
                                  QStringLiteral("codpedidovenda"))),
          // Notes that were null still get the mark (null || text would stay null).
          CancelarEntregra(local,
                           "update entrega set status='Cancelada',observacoes=coalesce(observacoes,'') || ' Cancelado "
                           "via importador' where codentrega=:codentrega")
    {
    }

    // Asks the shop, once, how the customer's looks read the digits, and
    // writes them so.
    void PrepararBuscaDeCliente(plat::TDBConnection& local)
    {
        if (Leitura)
            return;
        Leitura = clienteportelefone::LeituraDaLoja(local);
        VerificarCliente.SetSQL(TextoVerificarCliente(*Leitura));
        NaLojaECliente.SetSQL(TextoNaLojaECliente(*Leitura));
    }

    TComando NaLoja, CancelarEntrega, VerificaCidade, VerificarCliente;
    TComando NaLojaECliente, ClienteNovoENumeracao, ClienteAtualizadoENumeracao;
    TComando InsereCliente, InsereEntrega;
    TComando ZerarSequenciaEntrega, ZerarSequenciaBalcao, TabEntrega, FormaPagamento, InserePagamento;
    TComando VerificarQTDItensEntregaOrvalis, VerificarQTDItensEntregaNuvem;
    TComando ApagarItensEntrega, ApagarPagamentosEntrega, ApagarEntrega;
    TComando AtualizarEnviadoPedido, EnviadoPedido, VerificaFormaPagamento, InserePedido, CancelarEntregra;
    std::optional<clienteportelefone::TLeitura> Leitura;
    // The multi-row item inserts, one per table and row count.
    QHash<QString, std::shared_ptr<plat::TDBQuery>> InsereItens;
    // The reads under the numbering lock, one per numbering (see
    // TextoLidoSobTrava).
    QHash<int, std::shared_ptr<plat::TDBQuery>> LidoSobTrava;
};

namespace {

// What a unit reads once it holds the numbering lock, in one statement: the
// restart flags as stored now (another machine may have spent them) and the
// last daily number as the shop's numbering reads it (of the newest delivery
// of either type when unified, else of the newest of the same type).
QString TextoLidoSobTrava(bool unificada, bool entrega)
{
    QString ultima = QStringLiteral("select sequenciadiariaentrega from entrega order by codentrega desc limit 1");
    if (!unificada) {
        // The newest delivery read through the key backwards, and only when
        // it is of the other type the newest of this type searched for: asked
        // at once, a young table without statistics is read whole and sorted
        // on every order, under the numbering lock.
        const QString coluna =
            entrega ? QStringLiteral("sequenciadiariaentrega") : QStringLiteral("sequenciadiariabalcao");
        const QString tipo = entrega ? QStringLiteral("'ENTREGA'") : QStringLiteral("'BALCAO'");
        ultima = QStringLiteral("select case when n.tipo = %1 then n.%2 else (select %2 from entrega where tipo = %1 "
                                "order by codentrega desc limit 1) end from (select tipo, %2 from entrega order by "
                                "codentrega desc limit 1) as n")
                     .arg(tipo, coluna);
    }
    // Always one row, with no settings row too.
    return QStringLiteral("select c.tem_configuracao, c.zerarsequenciadiaria, c.zerarsequenciadiariabalcao, (") +
           ultima +
           QStringLiteral(") as ultima from (select 1) as um left join (select true as tem_configuracao, "
                          "zerarsequenciadiaria, zerarsequenciadiariabalcao from configuracao limit 1) as c on true");
}

// How long the skip's balances and items wait for a till, each try, once the
// order is flagged.
constexpr int kEsperaPuloMs = 2000;

// A row another program held past the wait's limit (or a balance it lowered
// after ours were locked), or a lock cycle the server ended on our side.
bool ConflitoComOutroPrograma(const std::exception& e)
{
    if (dynamic_cast<const plat::EConexaoPerdida*>(&e))
        return false;
    const auto* banco = dynamic_cast<const plat::EDatabaseError*>(&e);
    return banco && (banco->SqlState() == QLatin1String("55P03") || banco->SqlState() == QLatin1String("40P01"));
}

// A table another program locked whole (a maintenance script, the
// platform's own screens), met by a pass: a read it makes for its orders,
// outside any order's unit, that waited past the session's limit (a plain
// read waits on no row), or one of the tables the orders' units take, found
// held (OlharTabelas). Every order after it would wait for it as long, so
// the pass ends there.
class ETabelaEmUso : public plat::EDatabaseError {
public:
    using plat::EDatabaseError::EDatabaseError;
};

// Runs `ler`, a read of the pass outside the orders' units: what it answers,
// or ETabelaEmUso for a table held past the wait.
template <class Ler>
auto LeituraDaPassagem(Ler&& ler) -> decltype(ler())
{
    try {
        return ler();
    } catch (const plat::EDatabaseError& e) {
        if (!plat::RegistroEmUso(e))
            throw;
        throw ETabelaEmUso(e.message(), e.SqlState(), e.Detalhe());
    }
}

// The orders a held table left for the next tick, `restantes` of them, told
// once for the pass: how many and why, the server's words in the error log.
void RelatarTabelaEmUso(qsizetype restantes, const ETabelaEmUso& e, const QString& origem, TRelatorioSync& relatorio)
{
    const QString texto = (restantes == 1 ? QStringLiteral("1 pedido pendente ficou")
                                          : QStringLiteral("%1 pedidos pendentes ficaram").arg(restantes)) +
                          QStringLiteral(" para a próxima verificação: ") + e.message();
    relatorio.SituacaoPedidos(texto);
    relatorio.Memo(CarimboMemo(plat::Now()) + QStringLiteral(" - ") + texto);
    relatorio.GravarErro(origem, texto + QStringLiteral(" Detalhe: ") + e.Detalhe());
}

// What a pass tells of a table of the shop another program holds, by its name.
QString TextoTabelaEmUso(const char* tabela)
{
    return QStringLiteral("tabela %1 em uso por outro programa (uma manutenção do banco de dados ou uma atualização "
                          "do Orvalis, por exemplo)")
        .arg(QLatin1String(tabela));
}

// A statement the server refused for the schema it met, not for the values
// it was given: a right missing or an object not as the statement expects
// (SQLSTATE class 42), a column that requires a value we never give (23502)
// or is narrower than what we write (22001). Whether the program's table is
// what changed is for its look to say (origempedido::Garantir).
bool FalhaDeEsquema(const std::exception& e)
{
    const auto* banco = dynamic_cast<const plat::EDatabaseError*>(&e);
    if (!banco)
        return false;
    const QString estado = banco->SqlState();
    return estado.startsWith(QLatin1String("42")) || estado == QLatin1String("23502") ||
           estado == QLatin1String("22001");
}

// Why a pass leaves an order cancelled on the platform pending: a delivery of
// it went into a sale, which only the operator can undo.
QString MotivoEmVenda(int32_t codentrega, int32_t codvenda)
{
    return QStringLiteral("Entrega %1 já transmitida na venda %2; cancele manualmente.").arg(codentrega).arg(codvenda);
}

// An order of these statuses is written with its items; another (cancelled
// before the shop held it) as its header alone, "Cancelada" from its first
// write.
bool EntraComItens(const QString& status)
{
    return status == QLatin1String("Em Andamento") || status == QLatin1String("Aberto") ||
           status == QLatin1String("Finalizado");
}

// A cash value as its numeric(15,4) column keeps it, where only its sign decides.
bool PositivoNaColuna(double valor)
{
    return std::round(valor * 1e4) > 0;
}

}  // namespace

bool TRecusasRegistradas::Nova(int pedidoId, const QString& motivo)
{
    const auto it = FMotivos.constFind(pedidoId);
    if (it != FMotivos.cend() && *it == motivo)
        return false;
    FMotivos.insert(pedidoId, motivo);
    return true;
}

void TRecusasRegistradas::ManterSomente(const QSet<int>& pendentes)
{
    for (auto it = FMotivos.begin(); it != FMotivos.end();)
        it = pendentes.contains(it.key()) ? std::next(it) : FMotivos.erase(it);
}

bool PuloNomeiaEntregasVivas(const TPedidoNaLoja& l)
{
    return l.TemEntrega() && !l.EntregaCancelada() && l.EmVenda() && l.EntregasAtivas > 1;
}

TImportadorPedidos::TImportadorPedidos(plat::TDBConnection& local, plat::TDBConnection& nuvem,
                                       TRecusasRegistradas* recusas)
    : FLocal(local), FNuvem(nuvem), Q(std::make_unique<TComandos>(local, nuvem)), FVerificador(local, nuvem),
      FRecusasProprias(recusas ? nullptr : std::make_unique<TRecusasRegistradas>()),
      FRecusas(recusas ? *recusas : *FRecusasProprias)
{
}

TImportadorPedidos::~TImportadorPedidos() = default;

QList<TPedidoPlataforma> TImportadorPedidos::PedidosPendentes(int userId)
{
    return LerPedidosPendentes(FNuvem, userId).Pedidos;
}

void TImportadorPedidos::PontoDeFalha(const QString& passo)
{
    if (InjetarFalha)
        InjetarFalha(passo);
}

// ------------------------------------------------------------ the pass

void TImportadorPedidos::PercorrerPedidos(
    const QList<TPedidoPlataforma>& pedidos, int userId, const QString& origem,
    std::span<const TTabelaDaUnidade> tabelas, TRelatorioSync& relatorio,
    const std::function<bool(const TPedidoPlataforma&, const QVariant&)>& tratar)
{
    FCache = {};
    FCache.Origem = origem;
    FUserId = userId;
    FPedidoInterrompido = 0;
    // The list is every pending order: one not in it is held back no more.
    QSet<int> pendentes;
    for (const TPedidoPlataforma& p : pedidos) {
        if (!pendentes.contains(p.Id))
            FCache.Listados << p.Id;
        pendentes.insert(p.Id);
    }
    FRecusas.ManterSomente(pendentes);
    // A payment name mapped twice lists an order twice: it is handled once.
    QSet<int> vistos;
    bool olhadas = false;
    for (const TPedidoPlataforma& p : pedidos) {
        if (relatorio.Parar())
            break;
        if (vistos.contains(p.Id))
            continue;
        vistos.insert(p.Id);
        // Whatever one order's work raises is that order's matter (the server
        // refusing its data, the stock engine refusing its items, a rule of
        // ours): its unit of work is undone, it stays pending and is told,
        // the pass goes on. Only a lost connection ends the pass, for the
        // reconnect loop.
        bool seguir = true;
        // Kept when a failure ends the pass on this order.
        FPedidoInterrompido = p.Id;
        try {
            // Before the first unit, the tables the units take: one another
            // program holds costs the pass its one wait here, told by name
            // (inside a unit, the server's lock error says the same of a row).
            if (!olhadas) {
                olhadas = true;
                OlharTabelas(tabelas, true);
            }
            const qsizetype pendentes = FCache.Pendentes.size();
            seguir = tratar(p, LeituraDaPassagem([&] { return BuscarCidade(p.Cidade, p.Uf); }));
            // Left pending for its items, it keeps its record.
            if (FCache.Pendentes.size() == pendentes)
                FRecusas.Esquecer(p.Id);
        } catch (const plat::EConexaoPerdida&) {
            throw;
        } catch (const ETabelaEmUso& e) {
            // One wait for the pass: this order and the rest wait for the
            // next tick, and the worker is free for the next job.
            FPedidoInterrompido = 0;
            RelatarTabelaEmUso(FCache.Listados.size() - FCache.Listados.indexOf(p.Id), e, origem, relatorio);
            return;
        } catch (const std::exception& e) {
            if (PassagemParou(e, p, tabelas, origem, relatorio)) {
                FPedidoInterrompido = 0;
                return;
            }
            RelatarRecusa(p, plat::ErrorMessage(e), origem, relatorio);
        } catch (...) {
            RelatarRecusa(p, QStringLiteral("falha sem mensagem"), origem, relatorio);
        }
        FPedidoInterrompido = 0;
        if (!seguir)
            break;
    }
    RelatarPendentes(relatorio);
}

void TImportadorPedidos::OlharTabelas(std::span<const TTabelaDaUnidade> tabelas, bool esperar)
{
    for (const TTabelaDaUnidade& t : tabelas) {
        try {
            // A table is locked only inside a transaction: the block's own,
            // which ends with the statement. Not prepared: looked at rarely.
            FLocal.ExecSQL(QStringLiteral("do $$ begin lock table %1 in %2 mode%3; end $$")
                               .arg(QLatin1String(t.Nome), QLatin1String(t.Trava),
                                    esperar ? QString() : QStringLiteral(" nowait")));
        } catch (const plat::EConexaoPerdida&) {
            throw;
        } catch (const plat::EDatabaseError& e) {
            if (e.SqlState() == QLatin1String("55P03"))
                throw ETabelaEmUso(TextoTabelaEmUso(t.Nome), e.SqlState(), e.Detalhe());
            // A look that cannot be made here (a right the units may not
            // need, the server's procedural language dropped) costs no order:
            // the units' own statements meet what they meet.
        }
    }
}

bool TImportadorPedidos::PassagemParou(const std::exception& e, const TPedidoPlataforma& p,
                                       std::span<const TTabelaDaUnidade> tabelas, const QString& origem,
                                       TRelatorioSync& relatorio)
{
    const auto* banco = dynamic_cast<const plat::EDatabaseError*>(&e);
    if (banco && banco->SqlState() == QLatin1String("55P03")) {
        // A row a till holds, or a table: the unit is undone by now, so
        // nothing of ours holds them, and a table is told apart without a
        // second wait.
        try {
            OlharTabelas(tabelas, false);
        } catch (const ETabelaEmUso& tabela) {
            RelatarTabelaEmUso(FCache.Listados.size() - FCache.Listados.indexOf(p.Id), tabela, origem, relatorio);
            return true;
        }
        return false;
    }
    if (!FalhaDeEsquema(e))
        return false;
    // The program's table may be what changed: looked at again, and, when it
    // no longer serves, told as at the pass's start.
    FRegistroPronto = false;
    return !RegistroDeOrigemPronto(FBanco.Nome, origem, relatorio);
}

void TImportadorPedidos::RelatarPendentes(TRelatorioSync& relatorio)
{
    // Each was told as it was met, which the next one's line replaced: the
    // line ends naming them all (the memo keeps each one's reason).
    const QStringList& pendentes = FCache.Pendentes;
    if (pendentes.size() > 1)
        relatorio.SituacaoPedidos(QStringLiteral("%1 pedidos pendentes: %2 (motivos no memo)")
                                      .arg(pendentes.size())
                                      .arg(pendentes.join(QStringLiteral(", "))));
}

bool TImportadorPedidos::RegistroDeOrigemPronto(const QString& banco, const QString& origem,
                                                TRelatorioSync& relatorio)
{
    FBanco = nomebanco::DoServidor(FNuvem, banco);
    // Asked again only once a statement met it changed (PassagemParou), or
    // when the worker makes a new importer, after a failed job: a pass sends
    // no statement more for it.
    if (FRegistroPronto)
        return true;
    try {
        // Its making, once in a shop's life, may take a while: the status
        // line says so, and then what it recorded. "Sair" ends it between
        // two ranges; the next start goes on.
        if (!origempedido::Garantir(
                FLocal, banco, [&relatorio](const QString& texto) { relatorio.SituacaoPedidos(texto); },
                [&relatorio] { return relatorio.Parar(); }))
            return false;
        FRegistroPronto = true;
        return true;
    } catch (const origempedido::ERegistroIndisponivel& e) {
        // Nothing is imported: the status line says so on every pass, the
        // memo and the error log once while the reason stays the same (no
        // order's platform id is 0).
        relatorio.SituacaoPedidos(e.Situacao());
        if (FRecusas.Nova(0, e.message())) {
            relatorio.Memo(CarimboMemo(plat::Now()) + QStringLiteral(" - ") + e.message());
            relatorio.GravarErro(origem, e.message());
        }
        return false;
    }
}

void TImportadorPedidos::RelatarRecusa(const TPedidoPlataforma& p, const QString& motivo, const QString& origem,
                                       TRelatorioSync& relatorio)
{
    relatorio.SituacaoPedidos(QStringLiteral("Pedido ") + p.CodigoPedido + QStringLiteral(" pendente: ") + motivo);
    relatorio.Memo(CarimboMemo(plat::Now()) + QStringLiteral(" - Pedido ") + p.CodigoPedido +
                   QStringLiteral(" ficou pendente:") + kCRLF + motivo);
    RegistrarPendente(p, motivo, origem, relatorio);
}

void TImportadorPedidos::RegistrarPendente(const TPedidoPlataforma& p, const QString& motivo, const QString& origem,
                                           TRelatorioSync& relatorio)
{
    FCache.Pendentes << p.CodigoPedido;
    if (!FRecusas.Nova(p.Id, motivo))
        return;
    relatorio.GravarErro(origem, QStringLiteral("Pedido %1 (id %2 na plataforma) ficou pendente: %3")
                                     .arg(p.CodigoPedido)
                                     .arg(p.Id)
                                     .arg(motivo));
}

void TImportadorPedidos::RelatarTelefone(const TPedidoPlataforma& p, TRelatorioSync& relatorio)
{
    const QString aviso = AvisoTelefone(p);
    if (!aviso.isEmpty())
        relatorio.Memo(CarimboMemo(plat::Now()) + QStringLiteral(" - ") + aviso);
}

QVariant TImportadorPedidos::BuscarCidade(const QString& nome, const QString& uf)
{
    const QString chave = nome + u'|' + uf;
    auto it = FCache.Cidades.constFind(chave);
    if (it != FCache.Cidades.cend())
        return *it;
    auto& cidade = Q->VerificaCidade;
    cidade.ParamByName(QStringLiteral("nomecidade")) = nome;
    cidade.ParamByName(QStringLiteral("uf")) = uf;
    cidade.Open();
    const QVariant cod = cidade.IsEmpty() ? QVariant() : QVariant(F(cidade, "codcidade").AsInteger());
    cidade.Close();
    FCache.Cidades.insert(chave, cod);
    return cod;
}

int TImportadorPedidos::MarcarEnviado(int id, bool enviado)
{
    auto& q = Q->AtualizarEnviadoPedido;
    q.ParamByName(QStringLiteral("enviado")) = enviado;
    q.ParamByName(QStringLiteral("id")) = id;
    q.ParamByName(QStringLiteral("user_id")) = FUserId;
    return q.ExecSQL();
}

void TImportadorPedidos::MarcarEnviadoNoStatus(const TPedidoPlataforma& p)
{
    TImportacaoTarune::MarcarEnviadoNaNuvem(FNuvem, p.Id, FUserId, p.Status);
}

TMarcaNaNuvem TImportadorPedidos::MarcarConferindo(const TPedidoPlataforma& p)
{
    return TImportacaoTarune::MarcarEnviadoNaNuvemConferindo(FNuvem, p.Id, FUserId, p.Status);
}

void TImportadorPedidos::RelatarItensInvalidos(const TPedidoPlataforma& p, const QString& motivo,
                                               TRelatorioSync& relatorio)
{
    relatorio.SituacaoPedidos(QStringLiteral("Pedido ") + p.CodigoPedido + QStringLiteral(": ") + motivo);
    relatorio.Memo(CarimboMemo(plat::Now()) + QStringLiteral(" - Pedido ") + p.CodigoPedido + u':' + kCRLF +
                   QString(motivo).replace(QStringLiteral("; "), kCRLF));
    RegistrarPendente(p, motivo, FCache.Origem, relatorio);
}

QList<TImportadorPedidos::TItemPedido> TImportadorPedidos::ItensLigados(const TPedidoPlataforma& p,
                                                                         const QList<TItemLido>& lidos,
                                                                         int64_t& qtdNuvem)
{
    // The platform's count: its items whose product the catalogue has.
    qtdNuvem = 0;
    QList<TItemPedido> out;
    for (const TItemLido& lido : lidos) {
        if (!lido.NoCatalogo)
            continue;
        ++qtdNuvem;
        // Items whose catalogue entry has no local product are left out.
        if (lido.CodProduto <= 0)
            continue;
        TItemPedido item;
        item.IdTabela = lido.Linha.IdTabela;
        item.CodProduto = lido.CodProduto;
        const auto v = QuantidadeEValores(lido.Linha.Qtde, lido.Linha.Valor);
        item.ValorTotal = ValorDaColuna(v.ValorTotal, 15, 4, "valortotal", p.CodigoPedido);
        item.ValorUnitario = ValorDaColuna(v.ValorUnitario, 15, 4, "valorunitario", p.CodigoPedido);
        item.Quantidade = ValorDaColuna(v.Quantidade, 15, 3, "quantidade", p.CodigoPedido);
        item.Obs = lido.Linha.Obs;
        item.Nome = lido.Linha.Nome;
        item.NomeAlterado = lido.Linha.NomeAlterado;
        item.Adicionais = lido.Adicionais;
        out.append(item);
        PontoDeFalha(QStringLiteral("item:%1").arg(out.size()));
    }
    return out;
}

namespace {

// "insert into T (c, ...) values (:c_0, ...), (:c_1, ...)": the parameters
// row by row, each row's in column order.
QString TextoInsercao(const QString& tabela, const QStringList& colunas, qsizetype linhas)
{
    QStringList valores;
    for (qsizetype r = 0; r < linhas; ++r) {
        QStringList nomes;
        for (const QString& c : colunas)
            nomes << QStringLiteral(":%1_%2").arg(c).arg(r);
        valores << u'(' + nomes.join(QStringLiteral(", ")) + u')';
    }
    return QStringLiteral("insert into %1 (%2) values %3")
        .arg(tabela, colunas.join(QStringLiteral(", ")), valores.join(QStringLiteral(", ")));
}

}  // namespace

plat::TDBQuery& TImportadorPedidos::InsercaoPreparada(const QString& chave, const std::function<QString()>& texto,
                                                     const QList<QVariantList>& linhas)
{
    std::shared_ptr<plat::TDBQuery>& ins = Q->InsereItens[chave];
    if (!ins) {
        ins = std::make_shared<plat::TDBQuery>(&FLocal);
        ins->SetSQL(texto());
    }
    // The text lists the rows' parameters first, row by row.
    QList<plat::TDBParam>& params = ins->Params();
    qsizetype k = 0;
    for (const QVariantList& linha : linhas)
        for (const QVariant& valor : linha)
            params[k++] = valor;
    return *ins;
}

void TImportadorPedidos::InserirLinhas(const QString& tabela, const QStringList& colunas,
                                       const QList<QVariantList>& linhas)
{
    if (linhas.isEmpty())
        return;
    InsercaoPreparada(tabela + u'/' + QString::number(linhas.size()),
                      [&] { return TextoInsercao(tabela, colunas, linhas.size()); }, linhas)
        .ExecSQL();
}

int64_t TImportadorPedidos::InserirItensEContar(int codentrega, const QStringList& colunas,
                                                const QList<QVariantList>& linhas)
{
    if (linhas.isEmpty())
        return ContarItensEntrega(codentrega);
    // The rows a statement's data-modifying part writes are invisible to the
    // rest of it: the items that stood under the key before, counted from the
    // statement's snapshot, plus those it inserted, are what stands now, in
    // the round trip of the insert.
    auto& q = InsercaoPreparada(QStringLiteral("produtoentrega+contagem/") + QString::number(linhas.size()),
                                [&] {
                                    return QStringLiteral("with inseridos as (") +
                                           TextoInsercao(QStringLiteral("produtoentrega"), colunas, linhas.size()) +
                                           QStringLiteral(" returning 1) select (select count(*) from produtoentrega "
                                                          "where codentrega = :contar_entrega) + (select count(*) "
                                                          "from inseridos) as qtd");
                                },
                                linhas);
    q.ParamByName(QStringLiteral("contar_entrega")) = codentrega;
    q.Open();
    const int64_t qtd = F(q, "qtd").AsLargeInt();
    q.Close();
    return qtd;
}

bool TImportadorPedidos::BuscarClientePorTelefone(const QString& telefone)
{
    const QString digitos = SomenteNumero(telefone);
    // A blank telephone would match every customer stored without one.
    if (digitos.isEmpty())
        return false;
    Q->PrepararBuscaDeCliente(FLocal);
    auto& cliente = Q->VerificarCliente;
    cliente.ParamByName(QStringLiteral("telefone")) = digitos;
    cliente.ParamByName(QStringLiteral("telefone2")) = TelefoneAlternativo(digitos);
    cliente.Open();
    if (cliente.IsEmpty())
        return false;
    cliente.First();
    return true;
}

namespace {

// The order's customer as both the insert and the update write it.
void AtribuirDadosDoCliente(plat::TDBQuery& q, const TClienteDoPedido& c)
{
    q.ParamByName(QStringLiteral("razaosocialnome")) = c.RazaoSocialNome;
    q.ParamByName(QStringLiteral("cep")) = c.Cep;
    q.ParamByName(QStringLiteral("logradouro")) = c.Logradouro;
    q.ParamByName(QStringLiteral("numero")) = c.Numero;
    q.ParamByName(QStringLiteral("complemento")) = c.Complemento;
    q.ParamByName(QStringLiteral("bairro")) = c.Bairro;
    q.ParamByName(QStringLiteral("telefone")) = c.Telefone;
    q.ParamByName(QStringLiteral("email")) = c.Email;
}

}  // namespace

int TImportadorPedidos::InserirClienteDoPedido(const TClienteDoPedido& c, const QVariant& codCidade)
{
    auto& ins = Q->InsereCliente;
    AtribuirDadosDoCliente(ins, c);
    ins.ParamByName(QStringLiteral("datacadastro")) = plat::Now();
    ins.ParamByName(QStringLiteral("codcidade")) = codCidade;
    ins.Open();
    const int cod = F(ins, "codcliente").AsInteger();
    ins.Close();
    return cod;
}

// -------------------------------------------------------------- restaurant

void TImportadorPedidos::ImportarPedidosRestaurante(const QList<TPedidoPlataforma>& pedidos,
                                                    const TConfigPedidos& config, int userId, const QString& banco,
                                                    TRelatorioSync& relatorio)
{
    if (!RegistroDeOrigemPronto(banco, QStringLiteral("ImportaRestaurante"), relatorio))
        return;
    // Restart flags cleared by a committed order are cleared in this copy too.
    TConfigPedidos cfg = config;
    // What a delivery's unit reads and writes, its look reading the
    // back-office orders too (the products are the item check's, read before
    // any unit).
    static constexpr TTabelaDaUnidade kTabelas[] = {
        {"entrega", "row exclusive"},          {"pedidovenda", "access share"},
        {origempedido::kTabela, "row exclusive"}, {"cliente", "row exclusive"},
        {"configuracao", "row exclusive"},     {"formapagamento", "access share"},
        {"pagamentoparcial", "row exclusive"}, {"produtoentrega", "row exclusive"},
    };
    PercorrerPedidos(pedidos, userId, QStringLiteral("ImportaRestaurante"), kTabelas, relatorio,
                     [&](const TPedidoPlataforma& p, const QVariant& codCidade) {
                         return TratarRestaurante(p, codCidade, cfg, relatorio);
                     });
    RelatarCanceladosForaDaLoja(QStringLiteral("gravados como entregas já canceladas"), relatorio);
}

bool TImportadorPedidos::TratarRestaurante(const TPedidoPlataforma& p, const QVariant& codCidade, TConfigPedidos& cfg,
                                           TRelatorioSync& relatorio)
{
    // The platform's rows come before any lock of the shop is taken (none
    // stands for them, and the platform may keep us up to its statement
    // limit): the item check's, of every order of the pass at once, then the
    // lines written, for an order the check lets through. What the check
    // finds counts only for an order not in the shop.
    if (!FCache.ItensConferir)
        FCache.ItensConferir = LeituraDaPassagem(
            [&] { return LerItensParaConferirDosPedidos(FNuvem, FUserId, FCache.Listados); });
    QString motivo;
    const bool validos = LeituraDaPassagem(
        [&] { return FVerificador.Conferir(FCache.ItensConferir->value(p.Id), motivo, &FCache.Produtos); });
    PontoDeFalha(QStringLiteral("conferido"));
    const QList<TItemLido> itens = validos && cfg.ImportaAlgumStatus() && EntraComItens(p.Status)
                                       ? LeituraDaPassagem([&] { return LerItensDoPedido(FNuvem, p.Id, FUserId); })
                                       : QList<TItemLido>();
    // An order cancelled before the shop held it is written without items:
    // theirs hold it back only where the shop takes no status, as ever.
    const bool semItens = !EntraComItens(p.Status) && cfg.ImportaAlgumStatus();
    TPedidoNaLoja encontrado;
    switch (ImportarEntrega(p, validos || semItens ? QString() : motivo, itens, codCidade, cfg, relatorio,
                            encontrado)) {
    case TEntregaImportada::Gravada:
        relatorio.SituacaoPedidos(QStringLiteral("Último Envio Pedido ") + DataHoraPadrao(plat::Now()));
        return true;
    case TEntregaImportada::CanceladaNaPlataforma:
        return CancelarImportadoCancelado(p);
    case TEntregaImportada::Divergente:
    case TEntregaImportada::Pendente:
        return true;
    case TEntregaImportada::Existente:
        // In the shop already, written by an earlier pass or another road (or
        // meanwhile by another machine), in either mode.
        return TratarPedidoNaLoja(p, encontrado, relatorio);
    }
    return true;
}

bool TImportadorPedidos::TratarPedidoNaLoja(const TPedidoPlataforma& p, const TPedidoNaLoja& loja,
                                            TRelatorioSync& relatorio)
{
    switch (DestinoDoPedido(loja, p.Status)) {
    case TDestinoPedido::Importar:
        return true;
    case TDestinoPedido::JaImportado:
        // Written by an earlier pass (or another road) that could not flag it.
        if (loja.TemEntrega())
            ConfirmarEntregaExistente(p, loja.Codentrega, relatorio);
        else
            MarcarEnviadoNoStatus(p);
        return true;
    case TDestinoPedido::JaCancelado:
        MarcarEnviadoNoStatus(p);
        return true;
    case TDestinoPedido::EmVenda:
        throw EPedidoRecusado(MotivoEmVenda(loja.EntregaNaVenda, loja.VendaDaEntrega));
    case TDestinoPedido::Cancelar:
        return CancelarPedidoNaLoja(p);
    }
    return true;
}

bool TImportadorPedidos::CancelarPedidoNaLoja(const TPedidoPlataforma& p)
{
    // The local state, with the stock the deliveries' imports lowered, is
    // written first: if that fails the order stays pending and is cancelled on
    // a later pass (returned items are not returned twice). An item lowered
    // beside us after the balances were locked undoes the unit; it is tried
    // again in a new one, its locks chosen afresh.
    const TCancelamentoNaLoja feito = RepetirCancelamento(kTentativasCancelamento, [&] {
        vt::TUnidadeConjunta transacao(FLocal, vt::TUnidadeConjunta::TModo::Propria);
        TController_Entrega::TravarPedidoSite(FLocal, p.Id);
        // The stock engine and the cancellation work on the thread's registered
        // connection: here the service's own, so they join the unit open on it.
        const vt::TConexaoLocal::TRegistro registro(FLocal);
        const TCancelamentoNaLoja cancelamento = TController_EntregaIntegracao::CancelarPedidoNaLoja(
            FBanco, p.Id,
            [this](int32_t codentrega) {
                auto& entrega = Q->CancelarEntrega;
                entrega.ParamByName(QStringLiteral("codentrega")) = codentrega;
                entrega.ExecSQL();
            },
            [this](const QString& passo) { PontoDeFalha(passo); });
        // Cancelled meanwhile by another machine, or held by a sale: nothing to keep.
        if (cancelamento.Cancelou())
            transacao.Commit();
        else
            transacao.Rollback();
        return cancelamento;
    });
    if (feito.EmVenda())
        throw EPedidoRecusado(MotivoEmVenda(feito.EntregaNaVenda, feito.VendaDaEntrega));
    if (!feito.Cancelou()) {
        if (feito.NaLoja)
            MarcarEnviadoNoStatus(p);
        return true;
    }
    MarcarEnviadoNoStatus(p);
    return false;  // one cancellation per pass
}

bool TImportadorPedidos::CancelarImportadoCancelado(const TPedidoPlataforma& p)
{
    TPedidoPlataforma cancelado = p;
    cancelado.Status = QStringLiteral("Cancelado");
    try {
        return CancelarPedidoNaLoja(cancelado);
    } catch (...) {
        // Flagged by a copy that met it cancelled, the order would be listed
        // no more: it goes back to the list, for a pass to cancel what stands.
        // What failed is told as ever; a failure here too leaves that told.
        try {
            TImportacaoTarune::DevolverAosPendentes(FNuvem, p.Id, FUserId);
        } catch (const std::exception&) {
            // The cancellation's failure, raised below, is what is told.
        }
        throw;
    }
}

void TImportadorPedidos::RegistrarCanceladoForaDaLoja(const TPedidoPlataforma& p, const QString& origem,
                                                     const QString& feito, TRelatorioSync& relatorio)
{
    relatorio.GravarErro(origem, QStringLiteral("Pedido %1 (id %2 na plataforma) cancelado na plataforma antes de ser "
                                                "importado: %3")
                                     .arg(p.CodigoPedido)
                                     .arg(p.Id)
                                     .arg(feito));
    FCache.CanceladosForaDaLoja << QStringLiteral("Pedido %1 cancelado na plataforma antes de ser importado: %2.")
                                       .arg(p.CodigoPedido, feito);
}

void TImportadorPedidos::RelatarCanceladosForaDaLoja(const QString& feitos, TRelatorioSync& relatorio)
{
    // After "Sair" each stays in the error log alone.
    const QStringList& cancelados = FCache.CanceladosForaDaLoja;
    if (cancelados.isEmpty() || relatorio.Parar())
        return;
    const QString texto = cancelados.size() == 1
                              ? cancelados.first()
                              : QStringLiteral("%1 pedidos cancelados na plataforma antes de serem importados: %2; "
                                               "os números estão no log de erros.")
                                    .arg(cancelados.size())
                                    .arg(feitos);
    relatorio.Memo(CarimboMemo(plat::Now()) + QStringLiteral(" - ") + texto);
}

int TImportadorPedidos::DevolverEstoqueEntrega(int codentrega, const QSet<int32_t>& saldos)
{
    // The stock engine works on the thread's registered connection: here
    // the service's own, so the return joins the unit open on it.
    const vt::TConexaoLocal::TRegistro registro(FLocal);
    return TController_EntregaIntegracao::DevolverEstoqueEntrega(codentrega, &saldos);
}

void TImportadorPedidos::ConfirmarEntregaExistente(const TPedidoPlataforma& p, int codentrega,
                                                   TRelatorioSync& relatorio)
{
    // Written by an earlier pass (or another road) that did not flag it: it
    // is taken only when every item of the order stands under it.
    const int64_t qtdLocal = ContarItensEntrega(codentrega);
    auto& nuvem = Q->VerificarQTDItensEntregaNuvem;
    nuvem.ParamByName(QStringLiteral("pedido_id")) = p.Id;
    LeituraDaPassagem([&] { nuvem.Open(); });
    const int64_t qtdNuvem = F(nuvem, "qtd").AsLargeInt();
    nuvem.Close();
    if (qtdLocal == qtdNuvem) {
        MarcarEnviadoNoStatus(p);
        return;
    }
    FCache.Pendentes << p.CodigoPedido;
    relatorio.SituacaoPedidos(QStringLiteral("Pedido ") + p.CodigoPedido +
                              QStringLiteral(" já existe localmente com divergência de itens"));
    relatorio.Memo(CarimboMemo(plat::Now()) + QStringLiteral(" - Pedido ") + p.CodigoPedido +
                   QStringLiteral(" já existe localmente (entrega %1) com %2 de %3 itens; não foi marcado como enviado")
                       .arg(codentrega)
                       .arg(qtdLocal)
                       .arg(qtdNuvem));
}

int64_t TImportadorPedidos::ContarItensEntrega(int codentrega)
{
    auto& local = Q->VerificarQTDItensEntregaOrvalis;
    local.ParamByName(QStringLiteral("codentrega")) = codentrega;
    local.Open();
    const int64_t qtd = F(local, "qtd").AsLargeInt();
    local.Close();
    return qtd;
}

TImportadorPedidos::TEntregaImportada TImportadorPedidos::ImportarEntrega(const TPedidoPlataforma& p,
                                                                       const QString& motivoItens,
                                                                       const QList<TItemLido>& itens,
                                                                       const QVariant& codCidade, TConfigPedidos& cfg,
                                                                       TRelatorioSync& relatorio,
                                                                       TPedidoNaLoja& encontrado)
{
    // Customer, delivery, payment and items are one unit of work: a failure
    // anywhere leaves none of them.
    vt::TUnidadeConjunta transacao(FLocal, vt::TUnidadeConjunta::TModo::Propria);
    // Not in the shop, it is imported when its items are valid and the shop
    // takes some status; then, in the look's own statement, its customer's
    // row is locked as it is found, under the order's lock alone, once its
    // telephone's lock is the unit's too.
    const bool importar = motivoItens.isEmpty() && cfg.ImportaAlgumStatus();
    const TClienteDoPedido cliente = ClienteDoPedido(p, p.Unidade);
    const QString telefone = importar ? TelefoneAlternativo(cliente.Telefone) : QString();
    // First of all the order's lock, shared with every other machine's pass
    // and import, and in its statement the telephone's tried; from then on a
    // row another program holds is waited for briefly. Where the order
    // stands is asked only under it, so the answer includes what a session
    // that held the order committed.
    const TController_Entrega::TTravaImportacao trava =
        TController_Entrega::TravarPedidoSiteETelefoneDaImportacao(FLocal, p.Id, EsperaRegistroMs, telefone);
    const QString espera = trava.Espera;
    TPedidoNaLoja loja;
    TravarRegistroDaImportacao(QStringLiteral("o cadastro do cliente do pedido"), [&] {
        if (!telefone.isEmpty() && !trava.TelefoneTravado)
            TController_Cliente::TravarTelefone(FLocal, telefone, EsperaRegistroMs);
        loja = OlharPedidoECliente(p.Id, importar ? cliente.Telefone : QString());
    });
    if (loja.NaLoja()) {
        transacao.Rollback();
        encontrado = loja;
        return TEntregaImportada::Existente;
    }
    // Else it stays pending, nothing written.
    if (!importar) {
        transacao.Rollback();
        if (!motivoItens.isEmpty())
            RelatarItensInvalidos(p, motivoItens, relatorio);
        return TEntregaImportada::Pendente;
    }
    // The numbering's lock, which every copy's deliveries queue on, comes
    // last, with the customer's write, once nothing of this order can wait on
    // a till: held only to number and write.
    const int codcliente = GravarClienteENumerar(cliente, codCidade, espera);
    PontoDeFalha(QStringLiteral("cliente"));
    const QString tipo = TipoEntregaDoPedido(p.OpcaoDelivery);
    const TLidoSobTrava lido = LerSobTrava(cfg, tipo);
    TSequencias seq;
    const int codentrega = importaentregabalacaocabecalhorodape(p, cfg, codcliente, tipo, lido, seq);
    if (!EntraComItens(p.Status)) {
        // Cancelled before the shop held it: its header, already
        // "Cancelada", and its payment, with no item; flagged as any import,
        // and the pass goes on. A copy that read the order open finds it
        // under the order's lock and writes nothing.
        PontoDeFalha(QStringLiteral("commit"));
        transacao.Commit();
        ConfirmarSequencias(cfg, seq);
        RegistrarCanceladoForaDaLoja(p, QStringLiteral("ImportaRestaurante"),
                                     QStringLiteral("gravado como entrega %1, já cancelada").arg(codentrega),
                                     relatorio);
        PontoDeFalha(QStringLiteral("flag"));
        MarcarEnviadoNoStatus(p);
        return TEntregaImportada::Gravada;
    }
    if (!importaitensentregabalacao(p, cfg, codentrega, itens)) {
        transacao.Rollback();
        ApagarEntregaDivergente(codentrega);
        FCache.Pendentes << p.CodigoPedido;
        relatorio.SituacaoPedidos(QStringLiteral("Pedido ") + p.CodigoPedido +
                                  QStringLiteral(" com divergência de itens"));
        relatorio.Memo(CarimboMemo(plat::Now()) + QStringLiteral(" - Pedido ") + p.CodigoPedido +
                       QStringLiteral(" com divergência de itens na importação (cabeçalho não importado)"));
        return TEntregaImportada::Divergente;
    }
    PontoDeFalha(QStringLiteral("commit"));
    transacao.Commit();
    ConfirmarSequencias(cfg, seq);
    PontoDeFalha(QStringLiteral("flag"));
    if (MarcarConferindo(p) == TMarcaNaNuvem::Cancelado)
        return TEntregaImportada::CanceladaNaPlataforma;
    RelatarTelefone(p, relatorio);
    return TEntregaImportada::Gravada;
}

void TImportadorPedidos::ApagarEntregaDivergente(int codentrega)
{
    // Ours are gone with the rollback; rows that already stood under the
    // same key (and made the count differ) go as well.
    vt::TUnidadeConjunta transacao(FLocal, vt::TUnidadeConjunta::TModo::Propria);
    for (TComando* q : {&Q->ApagarItensEntrega, &Q->ApagarPagamentosEntrega, &Q->ApagarEntrega}) {
        q->ParamByName(QStringLiteral("codentrega")) = codentrega;
        q->ExecSQL();
    }
    transacao.Commit();
}

TPedidoNaLoja TImportadorPedidos::OlharPedidoECliente(int pedidoId, const QString& telefone)
{
    // A blank telephone would match every customer stored without one.
    const QString digitos = SomenteNumero(telefone);
    Q->PrepararBuscaDeCliente(FLocal);
    auto& q = Q->NaLojaECliente;
    q.ParamByName(QStringLiteral("pedido_id")) = pedidoId;
    nomebanco::Vincular(q, FBanco);
    q.ParamByName(QStringLiteral("buscar")) = !digitos.isEmpty();
    q.ParamByName(QStringLiteral("telefone")) = digitos;
    q.ParamByName(QStringLiteral("telefone2")) = digitos.isEmpty() ? QString() : TelefoneAlternativo(digitos);
    q.Open();
    q.First();
    return pedidonaloja::Ler(q);
}

int TImportadorPedidos::GravarClienteENumerar(const TClienteDoPedido& c, const QVariant& codCidade,
                                              const QString& espera)
{
    const auto& achado = F(Q->NaLojaECliente, "codcliente");
    const bool novo = achado.IsNull();
    auto& q = novo ? Q->ClienteNovoENumeracao : Q->ClienteAtualizadoENumeracao;
    if (novo) {
        q.ParamByName(QStringLiteral("datacadastro")) = plat::Now();
        q.ParamByName(QStringLiteral("codcidade")) = codCidade;
    } else {
        q.ParamByName(QStringLiteral("codcliente")) = achado.AsInteger();
        q.ParamByName(QStringLiteral("observacao")) = c.Nome;
    }
    AtribuirDadosDoCliente(q, c);
    q.ParamByName(QStringLiteral("espera")) = espera;
    q.Open();
    const int codcliente = F(q, "codcliente").AsInteger();
    q.Close();
    return codcliente;
}

TImportadorPedidos::TLidoSobTrava TImportadorPedidos::LerSobTrava(const TConfigPedidos& cfg, const QString& tipo)
{
    const bool entrega = tipo == QLatin1String("ENTREGA");
    const int chave = (cfg.SequenciaUnificada ? 2 : 0) | (entrega ? 1 : 0);
    std::shared_ptr<plat::TDBQuery>& q = Q->LidoSobTrava[chave];
    if (!q) {
        q = std::make_shared<plat::TDBQuery>(&FLocal);
        q->SetSQL(TextoLidoSobTrava(cfg.SequenciaUnificada, entrega));
    }
    q->Open();
    TLidoSobTrava lido;
    lido.TemConfiguracao = F(*q, "tem_configuracao").AsBoolean();
    lido.ZerarEntrega = F(*q, "zerarsequenciadiaria").AsBoolean();
    lido.ZerarBalcao = F(*q, "zerarsequenciadiariabalcao").AsBoolean();
    lido.Ultima = F(*q, "ultima").AsInteger();
    q->Close();
    return lido;
}

TSequencias TImportadorPedidos::NumerarSobTrava(const TConfigPedidos& config, const QString& tipo,
                                                const TLidoSobTrava& lido)
{
    TConfigPedidos cfg = config;
    if (lido.TemConfiguracao) {
        cfg.ZerarEntrega = lido.ZerarEntrega;
        cfg.ZerarBalcao = lido.ZerarBalcao;
    }
    const TSequencias s = DefinirSequencias(cfg, tipo, lido.Ultima);
    if (s.LimpouEntrega || s.LimpouBalcao)
        TController_Entrega::TravarConfiguracaoSemEsperar(FLocal);
    for (auto [limpou, q] : {std::pair{s.LimpouEntrega, &Q->ZerarSequenciaEntrega},
                             std::pair{s.LimpouBalcao, &Q->ZerarSequenciaBalcao}}) {
        if (!limpou)
            continue;
        q->ParamByName(QStringLiteral("zerar")) = false;
        q->ExecSQL();
    }
    return s;
}

TSequencias TImportadorPedidos::CalcularSequencias(const TConfigPedidos& cfg, const QString& tipo)
{
    // Drawn under the shop's numbering lock, held to the end of the unit, so
    // no other machine's delivery gets the same number.
    TController_Entrega::TravarSequencia(FLocal);
    return NumerarSobTrava(cfg, tipo, LerSobTrava(cfg, tipo));
}

int TImportadorPedidos::importaentregabalacaocabecalhorodape(const TPedidoPlataforma& p, const TConfigPedidos& cfg,
                                                             int codcliente, const QString& tipo,
                                                             const TLidoSobTrava& lido, TSequencias& seq)
{
    const QString obs = TextoDaColuna(ObservacaoComCodigoSite(p.Observacao, p.CodigoPedido),
                                      p.Observacao == QStringLiteral("*Não informado*") ? 200 : 199);
    // Every number is checked before anything is written.
    auto valor = [&p](double v, const char* coluna) { return ValorDaColuna(v, 15, 4, coluna, p.CodigoPedido); };
    const double totalprodutos = valor(p.SubTotal, "totalprodutos");
    const double taxaentrega = valor(p.ValorTaxa, "taxaentrega");
    const double taxatotalgeral = valor(p.Total, "taxatotalgeral");
    const double troco = valor(p.ValorTroco != 0 ? p.ValorTroco - p.Total : 0.0, "troco");
    const double emDinheiro =
        valor(p.FormaPagamento.toLower() == QLatin1String("dinheiro") ? p.ValorTroco : 0.0, "pagamentoemdinheiro");
    const double acrescimoentrega = valor(p.TaxaPagamento, "acrescimoentrega");

    seq = NumerarSobTrava(cfg, tipo, lido);
    UsarSequenciaDoSite(seq, cfg, tipo, p.PedidoCodigoSequencial);

    auto& ins = Q->InsereEntrega;
    ins.ParamByName(QStringLiteral("datahorasolicitacao")) = p.Data;
    ins.ParamByName(QStringLiteral("codcliente")) = codcliente;
    ins.ParamByName(QStringLiteral("totalprodutos")) = totalprodutos;
    ins.ParamByName(QStringLiteral("taxaentrega")) = taxaentrega;
    ins.ParamByName(QStringLiteral("taxatotalgeral")) = taxatotalgeral;
    ins.ParamByName(QStringLiteral("observacoes")) = obs;
    ins.ParamByName(QStringLiteral("status")) = !EntraComItens(p.Status) ? QStringLiteral("Cancelada")
                                                : cfg.SalvarComoFechada   ? QStringLiteral("Fechada")
                                                                          : QStringLiteral("Aberta");
    ins.ParamByName(QStringLiteral("tipo")) = tipo;
    ins.ParamByName(QStringLiteral("troco")) = troco;
    // Already as the payment step leaves it, with formapagamento and pgto
    // null: the payment row takes the cash value from emDinheiro.
    ins.ParamByName(QStringLiteral("pagamentoemdinheiro")) = 0;
    ins.ParamByName(QStringLiteral("desconto")) = 0;
    ins.ParamByName(QStringLiteral("acrescimo")) = 0;
    ins.ParamByName(QStringLiteral("descontoentrega")) = p.Desconto;
    ins.ParamByName(QStringLiteral("acrescimoentrega")) = acrescimoentrega;
    ins.ParamByName(QStringLiteral("codigopedidotarunedelivery")) = p.Id;
    ins.ParamByName(QStringLiteral("banco")) = FBanco.Nome;
    ins.ParamByName(QStringLiteral("sequenciadiariabalcao")) = seq.Balcao;
    ins.ParamByName(QStringLiteral("sequenciadiariaentrega")) = seq.Entrega;
    ins.ParamByName(QStringLiteral("datahorafechamento")) = p.Data;
    ins.Open();
    const int codentrega = F(ins, "codentrega").AsInteger();
    ins.Close();
    PontoDeFalha(QStringLiteral("entrega"));

    AjustaPagamentoEntrega(codentrega, p.CodigoFormaPagamentoOrvalis, emDinheiro, taxatotalgeral, troco);
    PontoDeFalha(QStringLiteral("pagamento"));
    return codentrega;
}

void TImportadorPedidos::AjustaPagamentoEntrega(int CodEntrega, int CodPagamentoOrvalis, double EmDinheiro,
                                                double TaxaTotalGeral, double Troco)
{
    auto achada = FCache.Formas.constFind(CodPagamentoOrvalis);
    if (achada == FCache.Formas.cend()) {
        auto& forma = Q->FormaPagamento;
        forma.ParamByName(QStringLiteral("codformapagamento")) = CodPagamentoOrvalis;
        forma.Open();
        achada = FCache.Formas.insert(
            CodPagamentoOrvalis, {forma.IsEmpty() ? QVariant(0) : QVariant(F(forma, "codformapagamento").AsInteger()),
                                  F(forma, "descricao").AsString()});
        forma.Close();
    }
    const QDateTime agora = plat::Now();
    auto& ins = Q->InserePagamento;
    ins.ParamByName(QStringLiteral("codpedido")) = 0;
    ins.ParamByName(QStringLiteral("codentrega")) = CodEntrega;
    ins.ParamByName(QStringLiteral("codformapagamento")) = achada->first;
    ins.ParamByName(QStringLiteral("valorpago")) = PositivoNaColuna(EmDinheiro) ? EmDinheiro : TaxaTotalGeral;
    ins.ParamByName(QStringLiteral("descformapgto")) = achada->second;
    ins.ParamByName(QStringLiteral("troco")) = Troco;
    ins.ParamByName(QStringLiteral("horapagamento")) = agora.time();
    ins.ParamByName(QStringLiteral("datahorainsercao")) = agora;
    ins.ExecSQL();
}

bool TImportadorPedidos::importaitensentregabalacao(const TPedidoPlataforma& p, const TConfigPedidos& cfg,
                                                    int codentrega, const QList<TItemLido>& lidos)
{
    // Read again after the check, with their add-ons: a link lost since the
    // check leaves its item out, and the count tells it.
    int64_t qtdNuvem = 0;
    const QList<TItemPedido> itens = ItensLigados(p, lidos, qtdNuvem);
    // The rows go in held from kitchen printing only when the shop holds
    // them; the order commits only after its count check, so writing them
    // released at once leaves what holding and releasing would.
    const QVariant impressao = cfg.NaoImprimir ? QVariant(QStringLiteral("1")) : QVariant();
    QList<QVariantList> linhas;
    for (const TItemPedido& item : itens) {
        const QString obs = ObservacaoItemEntrega(item.Nome, item.NomeAlterado, item.Obs, item.Adicionais,
                                                  cfg.IdentificacaoAcrescimo);
        linhas.append({codentrega, item.CodProduto, item.Quantidade, item.ValorUnitario, item.ValorTotal,
                       TextoDaColuna(obs, 5000), false, impressao});
    }
    // Written and counted in one statement.
    const int64_t qtdLocal = InserirItensEContar(
        codentrega,
        {QStringLiteral("codentrega"), QStringLiteral("codproduto"), QStringLiteral("quantidade"),
         QStringLiteral("valorunitario"), QStringLiteral("valortotal"), QStringLiteral("observacoes"),
         QStringLiteral("cancelado"), QStringLiteral("impressao")},
        linhas);
    PontoDeFalha(QStringLiteral("itens"));
    PontoDeFalha(QStringLiteral("contagem"));
    return qtdLocal == qtdNuvem;
}

void TImportadorPedidos::SequenciaDiariaEntrega(int CodEntrega, TConfigPedidos cfg)
{
    // The number stays drawn (under its lock) until the row carries it.
    vt::TUnidadeConjunta transacao(FLocal, vt::TUnidadeConjunta::TModo::Propria);
    auto& entrega = Q->TabEntrega;
    entrega.ParamByName(QStringLiteral("codentrega")) = CodEntrega;
    entrega.Open();
    const TSequencias seq = CalcularSequencias(cfg, F(entrega, "tipo").AsString());
    entrega.Edit();
    if (seq.Entrega.isValid())
        F(entrega, "sequenciadiariaentrega").SetValue(seq.Entrega);
    if (seq.Balcao.isValid())
        F(entrega, "sequenciadiariabalcao").SetValue(seq.Balcao);
    entrega.Post();
    entrega.ApplyUpdates();
    transacao.Commit();
}

// ------------------------------------------------------------- back-office

void TImportadorPedidos::ImportarPedidosRetaguarda(const QList<TPedidoPlataforma>& pedidos, int userId,
                                                   const QString& banco, TRelatorioSync& relatorio)
{
    if (!RegistroDeOrigemPronto(banco, QStringLiteral("ImportaRetaguarda"), relatorio))
        return;
    // What a back-office order's unit reads and writes, its look reading the
    // deliveries too.
    static constexpr TTabelaDaUnidade kTabelas[] = {
        {"entrega", "access share"},            {"pedidovenda", "row exclusive"},
        {origempedido::kTabela, "row exclusive"}, {"cliente", "row exclusive"},
        {"formapagamento", "access share"},     {"produtopedidovenda", "row exclusive"},
    };
    PercorrerPedidos(pedidos, userId, QStringLiteral("ImportaRetaguarda"), kTabelas, relatorio,
                     [&](const TPedidoPlataforma& p, const QVariant& codCidade) {
                         return TratarRetaguarda(p, codCidade, relatorio);
                     });
    RelatarCanceladosForaDaLoja(QStringLiteral("marcados como enviados, sem nada gravado"), relatorio);
}

bool TImportadorPedidos::TratarRetaguarda(const TPedidoPlataforma& p, const QVariant& codCidade,
                                          TRelatorioSync& relatorio)
{
    if (const TPedidoNaLoja loja = LeituraDaPassagem([&] { return PedidoNaLoja(p.Id, FBanco); }); loja.NaLoja())
        return TratarPedidoNaLoja(p, loja, relatorio);
    if (CanceladoNoSite(p.Status))
        return TomarCanceladoForaDaLoja(p, relatorio);
    // One platform read serves the item check and the writing, taken before
    // any lock of the shop: the platform may keep us up to its statement
    // limit, and nothing it answers needs the locks.
    const QList<TItemLido> itens = FNuvem.Connected()
                                       ? LeituraDaPassagem([&] { return LerItensDoPedido(FNuvem, p.Id, FUserId); })
                                       : QList<TItemLido>();
    if (QString motivo;
        !LeituraDaPassagem([&] { return FVerificador.Conferir(itens, motivo, &FCache.Produtos); })) {
        RelatarItensInvalidos(p, motivo, relatorio);
        return true;
    }
    TPedidoNaLoja encontrado;
    if (!ImportarPedidoRetaguarda(p, codCidade, itens, encontrado)) {
        // Written meanwhile by another machine's pass or import, of either mode.
        return TratarPedidoNaLoja(p, encontrado, relatorio);
    }
    PontoDeFalha(QStringLiteral("flag"));
    if (MarcarConferindo(p) == TMarcaNaNuvem::Cancelado)
        return CancelarImportadoCancelado(p);
    RelatarTelefone(p, relatorio);
    return true;
}

bool TImportadorPedidos::TomarCanceladoForaDaLoja(const TPedidoPlataforma& p, TRelatorioSync& relatorio)
{
    // Decided under the order's lock, the shop looked at again under it, as
    // an import is: another copy's import of the order ends first, and what
    // it wrote is cancelled as any document of a cancelled order. The unit
    // writes nothing and holds the lock alone.
    TPedidoNaLoja loja;
    {
        vt::TUnidadeConjunta transacao(FLocal, vt::TUnidadeConjunta::TModo::Propria);
        TController_Entrega::TravarPedidoSite(FLocal, p.Id);
        loja = PedidoNaLoja(p.Id, FBanco);
        PontoDeFalha(QStringLiteral("cancelado"));
        transacao.Rollback();
    }
    if (loja.NaLoja())
        return TratarPedidoNaLoja(p, loja, relatorio);
    // A copy whose import of it commits from here on finds the order
    // cancelled at its own flag and cancels what it wrote.
    PontoDeFalha(QStringLiteral("flag"));
    if (MarcarConferindo(p) == TMarcaNaNuvem::Marcado)
        RegistrarCanceladoForaDaLoja(p, QStringLiteral("ImportaRetaguarda"),
                                     QStringLiteral("marcado como enviado, sem nada gravado"), relatorio);
    return true;
}

bool TImportadorPedidos::ImportarPedidoRetaguarda(const TPedidoPlataforma& p, const QVariant& codCidade,
                                                  const QList<TItemLido>& itens, TPedidoNaLoja& encontrado)
{
    auto valor = [&p](double v, const char* coluna) { return ValorDaColuna(v, 15, 4, coluna, p.CodigoPedido); };
    const double acrescimo = valor(p.ValorTaxa + p.TaxaPagamento, "acrescimo");
    const double total = valor(p.Total, "valortotalpedido");
    const double produtos = valor(p.SubTotal, "valortotalprodutos");
    const double troco = valor(p.Total - p.ValorTroco, "valortroco");
    const TClienteDoPedido novo = ClienteDoPedido(p, QString::number(p.UnidadeNumero));

    // The customer joins the order's unit of work: a failed order leaves none.
    vt::TUnidadeConjunta transacao(FLocal, vt::TUnidadeConjunta::TModo::Propria);
    // First of all the order's lock, shared with every other machine's pass
    // and import: the look before the unit may be stale by now. From then on
    // a row another program holds is waited for briefly, to the end of the
    // unit: it takes no lock every copy needs.
    TController_Entrega::TravarPedidoSiteDaImportacao(FLocal, p.Id, EsperaRegistroMs);
    if (const TPedidoNaLoja loja = PedidoNaLoja(p.Id, FBanco); loja.NaLoja()) {
        transacao.Rollback();
        encontrado = loja;
        return false;
    }
    // Copies take turns on a telephone: the customer is looked for once its
    // lock is the unit's, waiting briefly for another copy's import of it.
    if (const QString telefone = TelefoneAlternativo(novo.Telefone); !telefone.isEmpty())
        TravarRegistroDaImportacao(QStringLiteral("o cadastro do cliente do pedido"), [&] {
            TController_Cliente::TravarTelefone(FLocal, telefone, EsperaRegistroMs);
        });
    int codcliente = 0;
    TravarRegistroDaImportacao(QStringLiteral("o cadastro do cliente do pedido"), [&] {
        if (BuscarClientePorTelefone(novo.Telefone)) {
            auto& cliente = Q->VerificarCliente;
            codcliente = F(cliente, "codcliente").AsInteger();
            cliente.Edit();
            F(cliente, "observacao").SetValue(p.Nome);
            cliente.Post();
            cliente.ApplyUpdates();
        } else {
            // Without the city the customer is still written, without one.
            codcliente = InserirClienteDoPedido(novo, codCidade);
        }
    });
    PontoDeFalha(QStringLiteral("cliente"));

    auto& forma = Q->VerificaFormaPagamento;
    forma.ParamByName(QStringLiteral("descricao")) = p.FormaPagamento;
    forma.Open();
    const QVariant codForma = forma.IsEmpty() ? QVariant() : QVariant(F(forma, "codformapagamento").AsInteger());
    forma.Close();

    QString obs = ObservacaoComCodigoSite(p.Observacao, p.CodigoPedido);
    if (!codForma.isValid())
        obs += QStringLiteral(" - Forma de Pagamento: ") + p.FormaPagamento;

    auto& ins = Q->InserePedido;
    ins.ParamByName(QStringLiteral("codcliente")) = codcliente;
    ins.ParamByName(QStringLiteral("codcidade")) = codCidade.isValid() ? codCidade : QVariant(0);
    ins.ParamByName(QStringLiteral("codigopedidotarunedelivery")) = p.Id;
    ins.ParamByName(QStringLiteral("banco")) = FBanco.Nome;
    ins.ParamByName(QStringLiteral("codformapagamento")) = codForma;
    ins.ParamByName(QStringLiteral("datapedido")) = p.DataChart2;
    ins.ParamByName(QStringLiteral("desconto")) = p.Desconto;
    ins.ParamByName(QStringLiteral("valorfrete")) = 0;
    ins.ParamByName(QStringLiteral("acrescimo")) = acrescimo;
    ins.ParamByName(QStringLiteral("observacao")) = obs;
    ins.ParamByName(QStringLiteral("valortotalpedido")) = total;
    ins.ParamByName(QStringLiteral("valortotalprodutos")) = produtos;
    ins.ParamByName(QStringLiteral("tipo")) = QStringLiteral("P");
    ins.ParamByName(QStringLiteral("status")) = QStringLiteral("A");
    ins.ParamByName(QStringLiteral("clientecadastrado")) = QStringLiteral("S");
    ins.ParamByName(QStringLiteral("valortroco")) = troco;
    ins.ParamByName(QStringLiteral("datahorapedidovenda")) = p.Data;
    ins.ParamByName(QStringLiteral("codvendedor")) = 1;
    ins.ParamByName(QStringLiteral("dataentrega")) = p.DataChart2;
    ins.Open();
    const int codpedidovenda = F(ins, "codpedidovenda").AsInteger();
    ins.Close();
    PontoDeFalha(QStringLiteral("pedido"));

    int64_t qtdNuvem = 0;
    QList<QVariantList> linhas;
    for (const TItemPedido& item : ItensLigados(p, itens, qtdNuvem))
        linhas.append({item.CodProduto, codpedidovenda, item.Quantidade, item.ValorUnitario, item.ValorTotal,
                       item.Obs == QStringLiteral("Não") ? QStringLiteral("") : item.Obs});
    InserirLinhas(QStringLiteral("produtopedidovenda"),
                  {QStringLiteral("codproduto"), QStringLiteral("codpedidovenda"), QStringLiteral("quantidade"),
                   QStringLiteral("valorunitario"), QStringLiteral("valortotal"), QStringLiteral("observacaoitem")},
                  linhas);
    PontoDeFalha(QStringLiteral("itens"));
    PontoDeFalha(QStringLiteral("commit"));
    transacao.Commit();
    return true;
}

// ----------------------------------------------------------------- skipping

TPedidoNaLoja TImportadorPedidos::PedidoNaLoja(int pedidoId, const QString& banco)
{
    return PedidoNaLoja(pedidoId, nomebanco::DoServidor(FNuvem, banco));
}

TPedidoNaLoja TImportadorPedidos::PedidoNaLoja(int pedidoId, const nomebanco::TBanco& banco)
{
    return pedidonaloja::Consultar(Q->NaLoja, banco, pedidoId);
}

void TPuloLocal::Falhou(const std::exception& e)
{
    // The log's detail: the server's own words too.
    FalhaLocal = plat::MensagemComDetalhe(e);
    if (dynamic_cast<const plat::EConexaoPerdida*>(&e))
        Falha = TFalhaPulo::ConexaoPerdida;
    else if (ConflitoComOutroPrograma(e))
        Falha = TFalhaPulo::EmUso;
    else if (dynamic_cast<const plat::EDatabaseError*>(&e))
        Falha = TFalhaPulo::Outra;
    else
        Falha = TFalhaPulo::Recusa;
}

TPuloLocal TImportadorPedidos::PularPedido(int pedidoId, int userId, const QString& banco)
{
    FUserId = userId;
    FBanco = nomebanco::DoServidor(FNuvem, banco);
    // Looked at on every skip, an operator's click, so a table changed since
    // a pass looked at it is told before anything is done.
    origempedido::Garantir(FLocal, banco);
    FRegistroPronto = true;
    bool marcado = false;
    const auto marcar = [&](bool naUnidade) {
        // No row changed: the order is not the account's (or is gone), unless
        // it was already flagged, which is what the skip asks for.
        if (MarcarEnviado(pedidoId, true) == 0) {
            // The server ends a unit of ours idle past its bound: one platform
            // statement's wait at a time, never two in a row.
            if (naUnidade)
                FLocal.ExecSQL(QStringLiteral("select 1"));
            if (!JaEnviado(pedidoId))
                throw EPedidoRecusado(QStringLiteral("o pedido %1 não foi encontrado na nuvem para esta conta; nada "
                                                     "foi alterado")
                                          .arg(pedidoId));
        }
        marcado = true;
    };
    // The local unit decides under the order's lock and its documents' rows,
    // which it holds across the flag, so what it decided stands; the delivery's
    // cancellation and its stock come after the flag, in the same unit: no
    // balance stays locked across the platform's round trip, so a sale of
    // those products never waits for it. A refused flag undoes the unit. Once
    // flagged, no pass lists the order again: the balances and items wait
    // briefly, and a conflict with the point of sale is tried again in a new
    // unit; what still fails is undone and told, naming the delivery left
    // standing.
    TPuloLocal pulo;
    for (int tentativa = 1;; ++tentativa) {
        std::optional<vt::TUnidadeConjunta> transacao;
        std::optional<int32_t> codentrega;  // the delivery to cancel, whatever its key
        try {
            if (!FLocal.Connected())
                throw plat::EConexaoPerdida(QStringLiteral("sem conexão com o banco de dados local"));
            transacao.emplace(FLocal, vt::TUnidadeConjunta::TModo::Propria);
            // Under the order's lock: an import of it running elsewhere ends
            // first, and what it wrote is found here.
            TController_Entrega::TravarPedidoSite(FLocal, pedidoId);
            // Then the documents the point of sale may write beside us: a sale
            // committed while we waited is seen by the look below.
            TravarDocumentosDoPulo(pedidoId);
            pulo.Encontrado = PedidoNaLoja(pedidoId, FBanco);
            pulo.EntregasVivas = PuloNomeiaEntregasVivas(pulo.Encontrado)
                                     ? pedidonaloja::EntregasVivas(FLocal, FBanco, pedidoId)
                                     : QList<int32_t>();
            // A cancelled delivery was given its stock back by the road that
            // cancelled it: its notes are not marked twice. While a delivery
            // of the order stands in a sale, none is cancelled: the goods
            // would count as sold and as back on the shelf.
            if (pulo.Encontrado.TemEntrega() && !pulo.Encontrado.EntregaCancelada() && !pulo.Encontrado.EmVenda())
                codentrega = pulo.Encontrado.Codentrega;
        } catch (const std::exception& e) {
            transacao.reset();
            if (!marcado)
                OlharSemTrava(pulo, pedidoId, e);
            else
                pulo.Falhou(e);  // the delivery the try before chose stays
            break;
        }
        if (!marcado)
            marcar(true);
        if (codentrega) {
            try {
                // Only now the balances its return raises and its items, in the
                // stock engine's order, each waiting briefly for a till.
                const QSet<int32_t> saldos = TravarEstoqueDoPulo(*codentrega);
                auto& cancelar = Q->CancelarEntregra;
                cancelar.ParamByName(QStringLiteral("codentrega")) = *codentrega;
                cancelar.ExecSQL();
                pulo.DevolveuEstoque = DevolverEstoqueEntrega(*codentrega, saldos) > 0;
                pulo.Cancelou = true;
            } catch (const std::exception& e) {
                pulo.Cancelou = pulo.DevolveuEstoque = false;
                transacao.reset();
                // A row a till held past the wait, a cycle the server ended on
                // our side, an item lowered after the balances' statement: the
                // order is looked at again in a new unit, its locks chosen afresh.
                if (ConflitoComOutroPrograma(e) && tentativa < kTentativasCancelamento)
                    continue;
                pulo.Falhou(e);
                break;
            }
        }
        try {
            transacao->Commit();
        } catch (const std::exception& e) {
            // With no delivery to cancel, the unit held locks only.
            if (codentrega)
                pulo.Falhou(e);
            pulo.Cancelou = pulo.DevolveuEstoque = false;
        }
        break;
    }
    if (!marcado)
        marcar(false);
    return pulo;
}

bool TImportadorPedidos::TentarSemEsperar(const std::function<void()>& travar)
{
    // In a savepoint of the unit: a try that meets a held row is undone, its
    // wait with it, and the unit goes on.
    vt::TUnidadeConjunta tentativa(FLocal, vt::TUnidadeConjunta::TModo::Propria);
    try {
        travar();
        tentativa.Commit();
        return true;
    } catch (const std::exception& e) {
        if (!ConflitoComOutroPrograma(e))
            throw;
        tentativa.Rollback();
        return false;
    }
}

void TImportadorPedidos::TravarDocumentosDoPulo(int pedidoId)
{
    // A session blocked inside its statement tells nothing: the documents are
    // tried first without a wait; only when another program holds one is the
    // wait told, then taken as before.
    if (AoEsperarRegistro) {
        const auto anterior = vt::TvtPoolQuery::Alugar(
            &FLocal, QStringLiteral("select current_setting('lock_timeout') as espera"), false);
        anterior->Open();
        const QString espera = anterior->FieldByName(QStringLiteral("espera")).AsString();
        anterior->Close();
        if (TentarSemEsperar([&] {
                TController_Entrega::DevolverEspera(FLocal, QStringLiteral("1ms"));
                TController_EntregaIntegracao::TravarDocumentosDoPedido(FLocal, FBanco, pedidoId);
                TController_Entrega::DevolverEspera(FLocal, espera);
            }))
            return;
        AoEsperarRegistro();
    }
    TController_EntregaIntegracao::TravarDocumentosDoPedido(FLocal, FBanco, pedidoId);
}

QSet<int32_t> TImportadorPedidos::TravarEstoqueDoPulo(int codentrega)
{
    // The same for the balances and items of the delivery it cancels.
    if (AoEsperarRegistro) {
        QSet<int32_t> saldos;
        if (TentarSemEsperar(
                [&] { saldos = TController_EntregaIntegracao::TravarEstoqueDasEntregas(FLocal, {codentrega}, 1); }))
            return saldos;
        AoEsperarRegistro();
    }
    return TController_EntregaIntegracao::TravarEstoqueDasEntregas(FLocal, {codentrega}, kEsperaPuloMs);
}

void TImportadorPedidos::OlharSemTrava(TPuloLocal& pulo, int pedidoId, const std::exception& falha)
{
    // The committed rows, read without waiting: what the skip would have
    // cancelled is what its failure leaves standing.
    pulo.Falhou(falha);
    try {
        pulo.Encontrado = PedidoNaLoja(pedidoId, FBanco);
        pulo.EntregasVivas = PuloNomeiaEntregasVivas(pulo.Encontrado)
                                 ? pedidonaloja::EntregasVivas(FLocal, FBanco, pedidoId)
                                 : QList<int32_t>();
    } catch (const std::exception&) {
        pulo.Encontrado = {};
        pulo.EntregasVivas.clear();
        pulo.SemConferir = true;
        return;
    }
    // Nothing stands that the skip would cancel: nothing is left half done.
    const TPedidoNaLoja& l = pulo.Encontrado;
    if (!l.TemEntrega() || l.EntregaCancelada() || l.EmVenda()) {
        pulo.FalhaLocal.clear();
        pulo.Falha = TFalhaPulo::Nenhuma;
    }
}

bool TImportadorPedidos::JaEnviado(int pedidoId)
{
    auto& q = Q->EnviadoPedido;
    q.ParamByName(QStringLiteral("id")) = pedidoId;
    q.ParamByName(QStringLiteral("user_id")) = FUserId;
    q.Open();
    const bool enviado = !q.IsEmpty() && F(q, "enviado").AsBoolean();
    q.Close();
    return enviado;
}
