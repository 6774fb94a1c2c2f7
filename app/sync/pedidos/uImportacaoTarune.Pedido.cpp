// The per-order import: one platform order into one delivery, whole or not
// at all, through the controllers on the calling thread's connection.
#include "Controller.Cliente.h"
#include "Controller.ConfiguracaoUnica.h"
#include "Controller.Entrega.h"
#include "Controller.EntregaIntegracao.h"
#include "Controller.ProdutoEntrega.h"
#include "DBComponents.h"
#include "DTO.ProdutoEntrega.h"
#include "uComando.h"
#include "uDMImportarPeriodo.h"
#include "uFormatos.h"
#include "uImportacaoTarune.h"
#include "uPedidoNaLoja.h"
#include "uPedidoPlataforma.h"
#include "vtConexaoLocal.h"
#include "vtDateTime.h"
#include "vtPoolQuery.h"
#include "vtUnidadeConjunta.h"

#include <QHash>

using vt::TCVWhere;

namespace {

using Ctrl = TController_EntregaIntegracao;

// A statement prepared once per connection and thread, closed when given back.
vt::TvtPoolQuery::TAluguel Consulta(plat::TDBConnection& conn, const QString& sql)
{
    return vt::TvtPoolQuery::Alugar(&conn, sql, false);
}

vt::TDateTime DataHora(const QDateTime& d)
{
    return vt::TDateTime(vt::FromQDateTime(d));
}

// The import's platform database as the platform session's server compares
// database names; each entry asks it before its units open, so those inside
// them find the session's answer and send nothing to the platform.
nomebanco::TBanco BancoDe(const TAmbienteImportacao& A)
{
    return nomebanco::DoServidor(A.Nuvem, A.Banco);
}

bool ConexoesAtivas(const TAmbienteImportacao& A)
{
    return A.Local.Connected() && A.Nuvem.Connected() && vt::TConexaoLocal::Registrada() &&
           vt::TConexaoLocal::Atual().Connected();
}

int32_t CidadeDoPedido(const TAmbienteImportacao& A, const QString& cidade, const QString& uf)
{
    const QString chave = cidade + u'|' + uf;
    if (const auto it = A.Lote->Cidades.constFind(chave); it != A.Lote->Cidades.cend())
        return *it;
    const auto r = Consulta(A.Local, QStringLiteral("select codcidade, nomecidade, UF from( Select codcidade,nomecidade, UF "
                                                  "from cidade ) as sql where upper(remove_acento(nomecidade)) = "
                                                  "upper(remove_acento(:nomecidade)) and uf = :uf"));
    auto& q = *r;
    q.ParamByName(QStringLiteral("nomecidade")) = cidade;
    q.ParamByName(QStringLiteral("uf")) = uf;
    q.Open();
    const int32_t codcidade = q.IsEmpty() ? 0 : F(q, "codcidade").AsInteger();
    if (codcidade > 0)
        A.Lote->Cidades.insert(chave, codcidade);
    return codcidade;
}

const QString& NaoMarcouEnviado()
{
    static const QString m = QStringLiteral("Importado, mas não marcou enviado na nuvem: ");
    return m;
}

const QString& CanceladoSemMarcar()
{
    static const QString m = QStringLiteral("Cancelado, mas não marcou enviado na nuvem: ");
    return m;
}

// The platform flag of an order whose delivery the unit holds, written once
// that delivery is kept: right after the unit's own commit, whose caller
// reads a failure in Falha; or, inside a caller's transaction, after the
// caller's commit, when a failure goes to the error log (nobody waits for
// it). The platform connection must outlive the caller's transaction.
struct TAvisoPlataforma {
    bool Executado = false;
    bool SemLeitor = false;
    // Asked with `conferir`: the flag changed no row and the order stands
    // "Cancelado" on the platform now (TMarcaNaNuvem::Cancelado).
    bool Cancelado = false;
    QString Falha;  // `prefixo` and the error
    QString Erro;   // the error alone
};

std::shared_ptr<TAvisoPlataforma> MarcarAposConfirmar(vt::TUnidadeConjunta& unidade, plat::TDBConnection& nuvem,
                                                      int32_t pedidoId, int32_t userId, const QString& status,
                                                      const QString& prefixo = NaoMarcouEnviado(),
                                                      bool conferir = false)
{
    auto aviso = std::make_shared<TAvisoPlataforma>();
    unidade.AposConfirmar([&nuvem, pedidoId, userId, status, aviso, prefixo, conferir] {
        aviso->Executado = true;
        try {
            if (conferir)
                aviso->Cancelado = TImportacaoTarune::MarcarEnviadoNaNuvemConferindo(nuvem, pedidoId, userId, status) ==
                                   TMarcaNaNuvem::Cancelado;
            else
                TImportacaoTarune::MarcarEnviadoNaNuvem(nuvem, pedidoId, userId, status);
        } catch (const std::exception& e) {
            if (aviso->SemLeitor)
                throw plat::Exception(QStringLiteral("Pedido %1: ").arg(pedidoId) + prefixo + plat::ErrorMessage(e));
            aviso->Erro = plat::ErrorMessage(e);
            aviso->Falha = prefixo + aviso->Erro;
        }
    });
    return aviso;
}

// After the unit's commit: the flag's failure, when it ran; otherwise it
// waits for the caller's commit and reports to the error log.
QString ResultadoDoAviso(TAvisoPlataforma& aviso)
{
    if (!aviso.Executado)
        aviso.SemLeitor = true;
    return aviso.Falha;
}

TResultadoImportacaoTarune VendaJaTransmitida(int32_t codentrega)
{
    return {TSituacaoImportacao::siVendaJaTransmitida, codentrega,
            QStringLiteral("Entrega já transmitida em venda; cancele manualmente.")};
}

// An order that stands in the shop, met inside `unidade` under the order's
// lock, as DestinoDoPedido says (`cancelar`: the platform cancelled it, or
// the caller asks for the cancellation, in a unit that holds the order's lock
// alone). Already imported: siJaImportado with its delivery (0 when it stands
// as a back-office order only), nothing written, flagged after the commit. To
// cancel: its first delivery gone into a sale, or any delivery not cancelled,
// is left to the operator (siVendaJaTransmitida, nothing changed); otherwise
// what is not cancelled yet is cancelled in the unit
// (TController_EntregaIntegracao::CancelarPedidoNaLoja, each delivery saved
// with its stage, its stock given back by the cancellation alone),
// siCanceladoLocal, then the flag, whose failure answers siErro with its
// message; all cancelled already: siJaImportado, flagged. The unit ends here.
TResultadoImportacaoTarune ResolverNaUnidade(const TAmbienteImportacao& A, vt::TUnidadeConjunta& unidade,
                                             int32_t pedidoId, int32_t userId, const QString& status,
                                             const TPedidoNaLoja& loja, bool cancelar)
{
    TResultadoImportacaoTarune r{TSituacaoImportacao::siJaImportado, loja.Codentrega, QString()};
    if (!cancelar) {
        const auto aviso = MarcarAposConfirmar(unidade, A.Nuvem, pedidoId, userId, status);
        unidade.Commit();
        r.Mensagem = ResultadoDoAviso(*aviso);
        return r;
    }
    if (!loja.NaLoja()) {
        unidade.Rollback();
        return {TSituacaoImportacao::siCanceladoSite, 0, QString()};
    }
    if (loja.CodVenda > 0 || loja.EmVenda()) {
        unidade.Rollback();
        return VendaJaTransmitida(loja.EmVenda() ? loja.EntregaNaVenda : loja.Codentrega);
    }
    const TCancelamentoNaLoja feito =
        Ctrl::CancelarPedidoNaLoja(BancoDe(A), pedidoId, &Ctrl::GravarEntregaCancelada, A.InjetarFalha);
    if (feito.EmVenda()) {
        unidade.Rollback();
        return VendaJaTransmitida(feito.EntregaNaVenda);
    }
    if (feito.Cancelou())
        r.Situacao = TSituacaoImportacao::siCanceladoLocal;
    const auto aviso = MarcarAposConfirmar(unidade, A.Nuvem, pedidoId, userId, status, CanceladoSemMarcar());
    unidade.Commit();
    ResultadoDoAviso(*aviso);
    if (!aviso->Erro.isEmpty()) {
        r.Situacao = TSituacaoImportacao::siErro;
        r.Mensagem = aviso->Erro;
    }
    return r;
}

// The cancellation of what of the order stands in the shop, in one unit
// under the order's lock alone (see ResolverNaUnidade); tried again in a new
// unit, kTentativasCancelamento times in all, while an item lowered beside it
// after its balances were locked undoes it. Then the order stays pending,
// siErro with the lock conflict's text.
TResultadoImportacaoTarune CancelarNaLoja(const TAmbienteImportacao& A, int32_t pedidoId, int32_t userId,
                                          const QString& status)
{
    try {
        return RepetirCancelamento(kTentativasCancelamento, [&] {
            vt::TUnidadeConjunta unidade(vt::TUnidadeConjunta::TModo::Propria);
            return ResolverNaUnidade(A, unidade, pedidoId, userId, status, Ctrl::TravarPedido(BancoDe(A), pedidoId),
                                     true);
        });
    } catch (const plat::EConexaoPerdida&) {
        throw;
    } catch (const plat::Exception& e) {
        return {TSituacaoImportacao::siErro, 0, e.message()};
    }
}

// A delivery just written for an order its listing read open, which the
// platform has cancelled since: another copy may have met the order
// cancelled with nothing of it in the shop and flagged it, and then no list
// shows it again. What stands is cancelled now (CancelarNaLoja); when that
// fails the order goes back to the pending list, for a pass to cancel.
TResultadoImportacaoTarune CancelarImportadoCancelado(const TAmbienteImportacao& A, const TPedidoPlataforma& P)
{
    TResultadoImportacaoTarune r;
    try {
        r = CancelarNaLoja(A, P.Id, P.UserId, QStringLiteral("Cancelado"));
    } catch (...) {
        // A lost connection: what failed is raised as ever; a failure here
        // too leaves that raised.
        try {
            TImportacaoTarune::DevolverAosPendentes(A.Nuvem, P.Id, P.UserId);
        } catch (const std::exception&) {
            // The cancellation's failure, raised below, is what is told.
        }
        throw;
    }
    if (r.Situacao == TSituacaoImportacao::siErro || r.Situacao == TSituacaoImportacao::siVendaJaTransmitida)
        TImportacaoTarune::DevolverAosPendentes(A.Nuvem, P.Id, P.UserId);
    return r;
}

std::unique_ptr<TEntrega> CabecalhoDoPedido(const TPedidoPlataforma& P, const QDateTime& data, const QString& tipo,
                                            int32_t codcliente)
{
    auto e = std::make_unique<TEntrega>();
    e->Datahorasolicitacao = e->Datahorafechamento = e->Datahoraetapa = DataHora(data);
    e->DataUtilizacao = vt::TDate(vt::FromQDate(data.date()));
    e->Status = QStringLiteral("Fechada");
    e->Etapa = QStringLiteral("FINALIZADO");
    e->Tipo = tipo;
    e->Codcliente = codcliente;
    e->Observacoes = TImportacaoTarune::MontarObservacaoEntrega(P);
    e->Taxaentrega = P.ValorTaxa;
    e->DescontoEntrega = P.Desconto;
    e->AcrescimoEntrega = P.TaxaPagamento;
    e->Taxatotalgeral = P.Total;
    e->Totalprodutos = P.SubTotal;
    e->Troco = P.ValorTroco != 0 ? P.ValorTroco - P.Total : 0.0;
    return e;
}

// The order's items built for the item writer: each linked to its local
// product, its note with its add-ons.
std::vector<std::unique_ptr<TProdutoEntrega>> ItensDoPedido(const TAmbienteImportacao& A,
                                                           const QList<TItemLido>& lidos, int32_t ACodEntrega,
                                                           const QDateTime& ADataPedido)
{
    // A line whose product the catalogue lacks is not the order's item.
    QList<const TItemLido*> linhas;
    for (const TItemLido& lido : lidos)
        if (lido.NoCatalogo)
            linhas << &lido;
    if (linhas.isEmpty())
        throw plat::Exception(QStringLiteral("Pedido sem itens na nuvem."));
    std::vector<std::unique_ptr<TProdutoEntrega>> produtos;
    for (const TItemLido* lidoPtr : linhas) {
        const TItemLido& lido = *lidoPtr;
        const TItemPedidoPlataforma& linha = lido.Linha;
        if (lido.CodProduto <= 0)
            throw plat::Exception(QStringLiteral("Item \"%1\" (ws_itens.id %2) sem vínculo com produto do Orvalis.")
                                      .arg(linha.Nome)
                                      .arg(linha.IdProduto));
        const TQuantidadeEValores v = QuantidadeEValores(linha.Qtde, linha.Valor);
        auto& item = *produtos.emplace_back(std::make_unique<TProdutoEntrega>());
        item.Codentrega = ACodEntrega;
        item.Codproduto = lido.CodProduto;
        item.Quantidade = v.Quantidade;
        item.Valorunitario = v.ValorUnitario;
        item.Valortotal = v.ValorTotal;
        item.Cancelado = false;
        item.DataHoraInsercao = DataHora(ADataPedido);
        item.Observacoes =
            TImportacaoTarune::MontarObservacaoItem(linha, lido.Adicionais, A.Config.IdentificacaoAcrescimo);
    }
    return produtos;
}

// Every line of `itens` the catalogue has and the account links stands as a
// local product of `existentes`; otherwise the reasons, as the item check
// gives them. Unlinked lines are ItensDoPedido's to tell.
QString ProdutosQueFaltam(const QList<TItemLido>& itens, const QSet<int>& existentes)
{
    QList<TItemLido> ligados;
    for (const TItemLido& item : itens)
        if (item.NoCatalogo && item.CodProduto > 0)
            ligados << item;
    return ligados.isEmpty() ? QString() : MotivoDosItens(ligados, existentes);
}

// Every balance the items' lowering may move, locked in one statement by
// product code before the first is lowered, under the order's lock alone and
// its short wait for a till: the lowering goes item by item in the
// platform's order, and one balance held while it waits for a lower one a
// cancellation holds would close a cycle with it.
void TravarSaldosDosItens(const std::vector<std::unique_ptr<TProdutoEntrega>>& produtos)
{
    QList<int32_t> codigos;
    QStringList nomes;
    for (const auto& item : produtos)
        if (!codigos.contains(item->Codproduto)) {
            codigos << item->Codproduto;
            nomes << QString::number(item->Codproduto);
        }
    TravarRegistroDaImportacao(QStringLiteral("o estoque dos produtos ") + nomes.join(QStringLiteral(", ")),
                               [&] { Ctrl::TravarSaldosDaBaixa(codigos); });
}

// The order's header, link, items (`produtos`, built and their balances
// locked before the numbering) and payment, for customer `codcliente`, its
// daily numbers from `sequencia` (read under the numbering lock); the
// delivery's key.
int32_t GravarPedido(const TAmbienteImportacao& A, const TPedidoPlataforma& P, const QDateTime& data,
                     const QString& tipo, int32_t codcliente, const TController_Entrega::TSequenciaLida& sequencia,
                     const std::vector<std::unique_ptr<TProdutoEntrega>>& produtos)
{
    const auto entrega = CabecalhoDoPedido(P, data, tipo, codcliente);
    TController_Entrega::DefineSequenciaTravada(*entrega, sequencia);
    int32_t seqEntrega = entrega->Sequenciadiariaentrega, seqBalcao = entrega->Sequenciadiariabalcao;
    TImportacaoTarune::DefinirSequencia(A.Config, P, tipo, seqEntrega, seqBalcao);
    entrega->Sequenciadiariaentrega = seqEntrega;
    entrega->Sequenciadiariabalcao = seqBalcao;

    // A key that no row carries (the write left it elsewhere) counts as no key:
    // the order would be reported imported without a delivery.
    const int32_t codentrega = Ctrl::InserirEntrega(*entrega);
    if (codentrega <= 0 || A.DM.GravarCodigoPedidoTarune(codentrega, P.Id, A.Banco) == 0)
        throw plat::Exception(QStringLiteral("A inserção da entrega não devolveu o código."));
    std::vector<TProdutoEntrega*> lista;
    for (const auto& item : produtos) {
        item->Codentrega = codentrega;
        lista.push_back(item.get());
    }
    TController_ProdutoEntrega::SalvaProdutos(lista, 0);
    TImportacaoTarune::GravarPagamento(A, codentrega, P, data, entrega->Troco);
    return codentrega;
}

}  // namespace

TResultadoImportacaoTarune TImportacaoTarune::ImportarPedido(const TAmbienteImportacao& A, const TPedidoPlataforma& P)
{
    TResultadoImportacaoTarune r;
    if (!ConexoesAtivas(A)) {
        r.Mensagem = QStringLiteral("Sem conexão ativa com o banco de dados da nuvem ou local.");
        return r;
    }
    // An order is known by its database and its number: without the
    // database none could be told from another's of the same number.
    if (nomebanco::Nome(A.Banco).isEmpty()) {
        r.Mensagem = QStringLiteral("Nenhum banco da plataforma informado nas configurações.");
        return r;
    }
    // Asked of the platform's server before any unit opens (once a session:
    // the asks inside the units below find its answer).
    const nomebanco::TBanco banco = BancoDe(A);
    // The platform's rows first, the item check's and then those written: no
    // lock of the shop stands for them, and none is held while they come (the
    // platform may keep us up to its statement limit). The products of both
    // are looked up under the lock, with the order.
    const QList<TItemLido> conferir = LerItensParaConferir(A.Nuvem, P.Id, P.UserId);
    const bool cancelado = CanceladoNoSite(P.Status);
    const QString tipo = TipoEntregaDoPedido(P.OpcaoDelivery);

    // The settings that the header, each item's note and each item's stock ask
    // for, read with the look for the order; those the numbering asks for
    // are read again under its lock, as another copy may have spent a
    // restart meanwhile, but the stock's switches stay as the look read them.
    const TConfiguracaoUnica configuracao;
    try {
        if (A.InjetarFalha)
            A.InjetarFalha(QStringLiteral("conferido"));
        // Lines the check refuses whatever the shop holds are not read again.
        QList<int32_t> produtos = ProdutosDosItens(conferir);
        const QList<TItemLido> itens =
            MotivoDosItens(conferir, QSet<int>(produtos.cbegin(), produtos.cend())).isEmpty()
                ? LerItensDoPedido(A.Nuvem, P.Id, P.UserId)
                : QList<TItemLido>();
        for (int32_t codigo : ProdutosDosItens(itens))
            if (!produtos.contains(codigo))
                produtos << codigo;
        // The order's own unit: inside a caller's transaction a savepoint, so a
        // refused order undoes only its rows. Items and stock join it.
        vt::TUnidadeConjunta unidade(vt::TUnidadeConjunta::TModo::Propria);
        // Where the order stands is asked here alone, under its lock: a
        // concurrent import of it, by any road in either mode, ends first
        // and what it wrote is found. From here a row another program holds
        // is waited for briefly. The telephone's lock is tried with it.
        const QString telefone = TelefoneAlternativo(TelefoneDeBusca(P.Telefone));
        const Ctrl::TReservaPedido reserva = Ctrl::ReservarPedido(banco, P.Id, produtos, A.EsperaRegistroMs, telefone);
        // One read decides both the balances locked below and the lowering
        // under the numbering lock: a switch changed meanwhile would lower
        // balances never locked, out of the stock engine's order.
        const configuracaounica::TBaixaFixada baixa;
        // In the shop already, as either mode's document: nothing is written again.
        if (reserva.Loja.NaLoja()) {
            if (!cancelado) {
                // A caller's transaction goes on with the session's own wait.
                if (unidade.Nested())
                    TController_Entrega::DevolverEspera(vt::TConexaoLocal::Atual(), reserva.Espera);
                return ResolverNaUnidade(A, unidade, P.Id, P.UserId, P.Status, reserva.Loja, false);
            }
            // A cancellation waits for rows the point of sale holds as long
            // as the session allows, in units of its own under the order's
            // lock alone: this one is undone first, and the order's lock and
            // the short wait with it, inside a caller's transaction too
            // (undoing a savepoint lets go of the locks taken in it, the
            // caller's transaction left open; PostgreSQL 15, measured).
            unidade.Rollback();
            return CancelarNaLoja(A, P.Id, P.UserId, P.Status);
        }
        const QDateTime data = P.Data.toDateTime();
        if (P.Data.isNull() || !data.isValid()) {
            unidade.Rollback();
            r.Mensagem = QStringLiteral("Pedido sem data na nuvem.");
            return r;
        }
        for (const QString& motivo :
             {MotivoDosItens(conferir, reserva.Produtos), ProdutosQueFaltam(itens, reserva.Produtos)}) {
            if (!motivo.isEmpty()) {
                unidade.Rollback();
                r.Mensagem = motivo;
                return r;
            }
        }
        // Under the order's lock alone, each waiting briefly for a till: the
        // customer's row, then every balance the items' lowering moves. The
        // customer is looked for only once the telephone is this unit's.
        const auto produtosEntrega = ItensDoPedido(A, itens, 0, data);
        int32_t codcliente = 0;
        TravarRegistroDaImportacao(QStringLiteral("o cadastro do cliente do pedido"), [&] {
            if (!telefone.isEmpty() && !reserva.TelefoneTravado)
                TController_Cliente::TravarTelefone(vt::TConexaoLocal::Atual(), telefone, A.EsperaRegistroMs);
            codcliente = ResolverCliente(A, P, data);
        });
        TravarSaldosDosItens(produtosEntrega);
        // Then the numbering's lock, which every copy's deliveries queue on:
        // the last, held only to number and write.
        const TController_Entrega::TSequenciaLida sequencia = Ctrl::ReservarNumeracao(reserva.Espera, tipo);
        r.CodEntrega = GravarPedido(A, P, data, tipo, codcliente, sequencia, produtosEntrega);
        const auto aviso = MarcarAposConfirmar(unidade, A.Nuvem, P.Id, P.UserId, P.Status, NaoMarcouEnviado(), true);
        unidade.Commit();
        r.Mensagem = ResultadoDoAviso(*aviso);
        if (aviso->Cancelado)
            return CancelarImportadoCancelado(A, P);
        if (r.Mensagem.isEmpty())
            r.Mensagem = AvisoTelefone(P);
    } catch (const plat::EConexaoPerdida&) {
        throw;
    } catch (const plat::Exception& e) {
        return {TSituacaoImportacao::siErro, 0, e.message()};
    }
    r.Situacao = TSituacaoImportacao::siImportado;
    return r;
}

TResultadoImportacaoTarune TImportacaoTarune::CancelarEntregaDoPedido(const TAmbienteImportacao& A, int32_t APedidoId,
                                                                      int32_t AUserId, const QString& AStatus)
{
    // Looked for first without the lock: an order that never stood in the
    // shop takes none.
    if (!pedidonaloja::Consultar(A.Local, BancoDe(A), APedidoId).NaLoja())
        return {TSituacaoImportacao::siCanceladoSite, 0, QString()};
    return CancelarNaLoja(A, APedidoId, AUserId, AStatus);
}

int32_t TImportacaoTarune::ResolverCliente(const TAmbienteImportacao& A, const TPedidoPlataforma& P,
                                           const QDateTime& ADataPedido)
{
    if (P.Telefone.trimmed().isEmpty() && NomeDoPedido(P.Nome).trimmed().isEmpty())
        return TController_Cliente::GetConsumidorFinal();

    const TClienteDoPedido c = ClienteDoPedido(P, P.Unidade);
    const int32_t codcidade = CidadeDoPedido(A, P.Cidade, P.Uf);

    // Without a digit there is no number to find a customer by: a blank
    // telephone would match every customer stored without one.
    // The look and, when it finds none, the new customer's insert are one
    // statement.
    const QString busca = TelefoneDeBusca(P.Telefone);
    TDMImportarPeriodo::TClienteAchadoOuNovo cliente;
    if (busca.isEmpty())
        cliente.Novo = A.DM.InserirClienteNovo(c.RazaoSocialNome, c.Cep, c.Logradouro, c.Numero, c.Complemento,
                                               c.Bairro, c.Telefone, c.Email, ADataPedido, codcidade);
    else
        cliente = A.DM.ClientePorTelefoneOuNovo(busca, TelefoneAlternativo(busca), c.RazaoSocialNome, c.Cep,
                                                c.Logradouro, c.Numero, c.Complemento, c.Bairro, c.Telefone, c.Email,
                                                ADataPedido, codcidade);
    int32_t codcliente = cliente.Achado;
    if (codcliente < 1) {
        codcliente = cliente.Novo;
        if (codcliente < 1)
            throw plat::Exception(QStringLiteral("Não foi possível cadastrar o cliente do pedido."));
        // The new row already carries the order's date, and the name as its note
        // unless the name had to be cut.
        if (c.Nome == c.RazaoSocialNome)
            return codcliente;
    } else {
        auto campos =
            vt::CamposValor(vt::CampoValor(QStringLiteral("razaosocialnome"), c.RazaoSocialNome, TCVWhere::twIgual),
                            vt::CampoValor(QStringLiteral("cep"), c.Cep, TCVWhere::twIgual),
                            vt::CampoValor(QStringLiteral("logradouro"), c.Logradouro, TCVWhere::twIgual),
                            vt::CampoValor(QStringLiteral("numero"), c.Numero, TCVWhere::twIgual),
                            vt::CampoValor(QStringLiteral("complemento"), c.Complemento, TCVWhere::twIgual),
                            vt::CampoValor(QStringLiteral("bairro"), c.Bairro, TCVWhere::twIgual),
                            vt::CampoValor(QStringLiteral("telefone"), c.Telefone, TCVWhere::twIgual),
                            vt::CampoValor(QStringLiteral("email"), c.Email, TCVWhere::twIgual));
        if (codcidade >= 1)
            campos.push_back(vt::CampoValor(QStringLiteral("codcidade"), codcidade, TCVWhere::twIgual));
        vt::TvtDAO<TCliente>::New(&vt::TConexaoLocal::Atual(), false)
            ->Update(std::move(campos),
                     vt::CamposValor(vt::CampoValor(QStringLiteral("codcliente"), codcliente, TCVWhere::twIgual)));
    }
    A.DM.GravarExtrasCliente(codcliente, c.Nome, ADataPedido);
    return codcliente;
}

QString TImportacaoTarune::MontarObservacaoEntrega(const TPedidoPlataforma& APedido)
{
    return TextoDaColuna(ObservacaoComCodigoSite(APedido.Observacao, APedido.CodigoPedido), 500);
}

QString TImportacaoTarune::MontarObservacaoItem(const TItemPedidoPlataforma& AItem, const QStringList& AAdicionais,
                                                const QString& AIdentificacaoAcrescimo)
{
    QString obs = TamanhoDoItem(AItem.Nome, AItem.NomeAlterado).trimmed();
    if (AItem.Obs != QStringLiteral("Não"))
        obs = obs.isEmpty() ? AItem.Obs : obs + QStringLiteral(" - ") + AItem.Obs;
    if (!obs.trimmed().isEmpty())
        obs += kCRLF;
    for (const QString& adicional : AAdicionais)
        obs += AIdentificacaoAcrescimo + u' ' + adicional + kCRLF;
    return obs.trimmed();
}

void TImportacaoTarune::DefinirSequencia(const TConfigPedidos& ACfg, const TPedidoPlataforma& APedido,
                                         const QString& ATipo, int32_t& ASequenciaEntrega, int32_t& ASequenciaBalcao)
{
    TSequencias seq;
    seq.Entrega = ASequenciaEntrega;
    seq.Balcao = ASequenciaBalcao;
    UsarSequenciaDoSite(seq, ACfg, ATipo, APedido.PedidoCodigoSequencial);
    ASequenciaEntrega = seq.Entrega.toInt();
    ASequenciaBalcao = seq.Balcao.toInt();
}

void TImportacaoTarune::GravarPagamento(const TAmbienteImportacao& A, int32_t ACodEntrega,
                                        const TPedidoPlataforma& APedido, const QDateTime& ADataPedido, double ATroco)
{
    const int32_t codforma = APedido.CodigoFormaPagamentoOrvalis;
    auto lida = A.Lote->FormasPagamento.constFind(codforma);
    if (lida == A.Lote->FormasPagamento.cend()) {
        const auto rForma = Consulta(A.Local, QStringLiteral("select codformapagamento, descricao from formapagamento "
                                                             "where codformapagamento =:codformapagamento"));
        auto& forma = *rForma;
        forma.ParamByName(QStringLiteral("codformapagamento")) = codforma;
        forma.Open();
        if (forma.IsEmpty())
            throw plat::Exception(
                QStringLiteral("Forma de pagamento \"%1\" sem vínculo com o Orvalis.").arg(APedido.FormaPagamento));
        lida = A.Lote->FormasPagamento.insert(F(forma, "codformapagamento").AsInteger(),
                                                   F(forma, "descricao").AsString());
    }

    TPagamentoParcial pagamento;
    pagamento.Codentrega = ACodEntrega;
    pagamento.Codpedido = 0;
    pagamento.Codformapagamento = lida.key();
    pagamento.Descformapgto = lida.value();
    const bool dinheiro = APedido.FormaPagamento.toLower() == QLatin1String("dinheiro");
    pagamento.Valorpago = dinheiro && APedido.ValorTroco > 0 ? APedido.ValorTroco : APedido.Total;
    pagamento.Troco = ATroco;
    pagamento.Datahorainsercao = DataHora(ADataPedido);
    pagamento.Horapagamento = vt::TTime(vt::FromQTime(ADataPedido.time()));
    pagamento.Codcaixa = 0;
    pagamento.Codmovimentoacumulado = 0;
    pagamento.Cancelado = false;
    Ctrl::InserirPagamento(pagamento);
}

namespace {

// The conditional flag of every road; the rows it changed.
int MarcarNoStatus(plat::TDBConnection& nuvem, int32_t pedidoId, int32_t userId, const QString& status)
{
    // The status as the listing read it, compared in the column's collation
    // as the listing's was: a cancellation that arrived since keeps the order
    // pending, for the next pass to take as it now stands.
    const auto r = Consulta(nuvem, QStringLiteral("update ws_pedidos set enviado = :enviado where id = :id and "
                                                  "user_id = :user_id and status = :status"));
    auto& q = *r;
    q.ParamByName(QStringLiteral("enviado")) = true;
    q.ParamByName(QStringLiteral("id")) = pedidoId;
    q.ParamByName(QStringLiteral("user_id")) = userId;
    q.ParamByName(QStringLiteral("status")) = status;
    // Another program (the platform's own screens, another copy's skip) may
    // hold the order's row: the session gives up before its read limit, and
    // the order stays pending, named, for the next pass.
    int linhas = 0;
    plat::TravarRegistroNomeado(QStringLiteral("o pedido na plataforma não foi liberado a tempo para ser marcado como "
                                               "enviado"),
                                [&] { linhas = q.ExecSQL(); });
    return linhas;
}

}  // namespace

void TImportacaoTarune::MarcarEnviadoNaNuvem(plat::TDBConnection& ANuvem, int32_t APedidoId, int32_t AUserId,
                                             const QString& AStatus)
{
    MarcarNoStatus(ANuvem, APedidoId, AUserId, AStatus);
}

TMarcaNaNuvem TImportacaoTarune::MarcarEnviadoNaNuvemConferindo(plat::TDBConnection& ANuvem, int32_t APedidoId,
                                                                int32_t AUserId, const QString& AStatus)
{
    const auto canceladoAgora = [&] {
        const auto r = Consulta(ANuvem, QStringLiteral("select status from ws_pedidos where id = :id and user_id = "
                                                       ":user_id"));
        auto& q = *r;
        q.ParamByName(QStringLiteral("id")) = APedidoId;
        q.ParamByName(QStringLiteral("user_id")) = AUserId;
        q.Open();
        const bool cancelado = !q.IsEmpty() && CanceladoNoSite(F(q, "status").AsString());
        q.Close();
        return cancelado;
    };
    try {
        if (MarcarNoStatus(ANuvem, APedidoId, AUserId, AStatus) > 0)
            return TMarcaNaNuvem::Marcado;
    } catch (const std::exception& e) {
        // Its row held past the wait: pending, told as any, unless it was
        // cancelled meanwhile; then a copy that met it cancelled may flag it
        // while this one waits, and no pass would list it again, so what this
        // road wrote is cancelled now. The read takes no lock: a held row does
        // not keep it waiting.
        if (!plat::RegistroEmUso(e) || !canceladoAgora())
            throw;
        return TMarcaNaNuvem::Cancelado;
    }
    // Read after the flag: a cancellation it missed is seen here, and one
    // that comes after this read finds the order pending or what the road
    // wrote, whichever copy meets it.
    return canceladoAgora() ? TMarcaNaNuvem::Cancelado : TMarcaNaNuvem::NaoMarcado;
}

void TImportacaoTarune::DevolverAosPendentes(plat::TDBConnection& ANuvem, int32_t APedidoId, int32_t AUserId)
{
    const auto r =
        Consulta(ANuvem, QStringLiteral("update ws_pedidos set enviado = false where id = :id and user_id = :user_id"));
    r->ParamByName(QStringLiteral("id")) = APedidoId;
    r->ParamByName(QStringLiteral("user_id")) = AUserId;
    plat::TravarRegistroNomeado(QStringLiteral("o pedido na plataforma não foi liberado a tempo para voltar aos "
                                               "pendentes"),
                                [&] { r->ExecSQL(); });
}
