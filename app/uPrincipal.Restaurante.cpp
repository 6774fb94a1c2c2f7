// Restaurant mode: pending platform orders become deliveries (entrega), with
// their customer, daily numbers, payment row and items, exactly once.
//
// One order is one transaction on ZConnection1. The customer is written on
// its own first (a customer written stays); the delivery, its payment, its
// items and the item count then commit together, and only after the commit is
// the platform order flagged as taken. A failure anywhere before the commit
// leaves nothing of the order; a failure after it (the flag) is mended on the
// next pass, which finds the delivery by its platform id and only flags it.
#include "Clock.h"
#include "MaskFormat.h"
#include "UDM1.h"
#include "uFormatos.h"
#include "uImportacaoTarune.h"
#include "uPrincipal.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QSet>

namespace {

const QString kCRLF = QStringLiteral("\r\n");

plat::TDBField& F(plat::TDBQuery& q, const char* nome)
{
    return q.FieldByName(QLatin1String(nome));
}

QVariant Nulo()
{
    return QVariant();
}

}  // namespace

QString TFPrincipal::FormatarTelefone(const QString& Telefone)
{
    return TImportacaoTarune::FormatarTelefone(Telefone);
}

TFPrincipal::TConfigPedidos TFPrincipal::LerConfigPedidos()
{
    auto& c1 = DM1->QConfiguracao;
    auto& c2 = DM1->QConfiguracao2;
    TConfigPedidos c;
    c.ImportarAberto = F(c2, "importaraberto").AsBoolean();
    c.ImportarEmAndamento = F(c2, "importaremandamento").AsBoolean();
    c.ImportarFinalizado = F(c2, "importarfinalizado").AsBoolean();
    c.SalvarComoFechada = F(c2, "importardositeesalvarcomofechada").AsBoolean();
    c.SequenciaDoSite = F(c2, "zerasequenciadiariadeliveryerestaurante").AsBoolean();
    c.NaoImprimir = F(c2, "naoimprimirimportacaodelivery").AsBoolean();
    c.IdentificacaoAcrescimo = F(c2, "identificacaoacrescimo").AsString();
    c.SequenciaUnificada = F(c1, "sequenciaunificada").AsBoolean();
    c.ZerarEntrega = F(c1, "zerarsequenciadiaria").AsBoolean();
    c.ZerarBalcao = F(c1, "zerarsequenciadiariabalcao").AsBoolean();
    return c;
}

void TFPrincipal::PontoDeFalha(const QString& passo)
{
    if (FInjetarFalha)
        FInjetarFalha(passo);
}

QVariant TFPrincipal::BuscarCidade(const QString& nome, const QString& uf)
{
    const QString chave = nome + u'|' + uf;
    auto it = FCache.Cidades.constFind(chave);
    if (it != FCache.Cidades.cend())
        return *it;
    auto& cidade = DM1->QVerificaCidade;
    cidade.ParamByName(QStringLiteral("nomecidade")) = nome;
    cidade.ParamByName(QStringLiteral("uf")) = uf;
    cidade.Open();
    const QVariant cod = cidade.IsEmpty() ? Nulo() : QVariant(F(cidade, "codcidade").AsInteger());
    cidade.Close();
    FCache.Cidades.insert(chave, cod);
    return cod;
}

void TFPrincipal::MarcarEnviado(int id, bool enviado)
{
    auto& q = DM1->QAtualizarEnviadoPedido;
    q.ParamByName(QStringLiteral("enviado")) = enviado;
    q.ParamByName(QStringLiteral("id")) = id;
    q.ParamByName(QStringLiteral("user_id")) = user_id;
    q.ExecSQL();
}

void TFPrincipal::MostrarItensInvalidos(const QString& codigoPedido, const QString& motivo)
{
    Label2->setText(QStringLiteral("Pedido ") + codigoPedido + QStringLiteral(": ") + motivo);
    QString linhas = motivo;
    linhas.replace(QStringLiteral("; "), kCRLF);
    Memo1->setPlainText(CarimboMemo(plat::Now()) + QStringLiteral(" - Pedido ") + codigoPedido + u':' + kCRLF +
                        linhas);
}

void TFPrincipal::PercorrerPedidosPendentes(const std::function<bool(int)>& tratar)
{
    FCache = {};
    auto& lista = DM1->QVerificar_ws_pedidos;
    lista.ParamByName(QStringLiteral("user_id")) = user_id;
    lista.Open();
    // A payment name mapped twice lists an order twice: it is handled once.
    QSet<int> vistos;
    for (; !lista.Eof(); lista.Next()) {
        const int id = F(lista, "id").AsInteger();
        if (vistos.contains(id))
            continue;
        vistos.insert(id);
        FCodCidade = BuscarCidade(F(lista, "cidade").AsString(), F(lista, "uf").AsString());
        if (!tratar(id)) {
            lista.Next();
            return;
        }
    }
}

bool TFPrincipal::ItensValidos(int id)
{
    QString motivo;
    if (TImportacaoTarune::ValidarItensPedido(id, user_id, motivo, &FCache.Produtos))
        return true;
    MostrarItensInvalidos(F(DM1->QVerificar_ws_pedidos, "codigo_pedido").AsString(), motivo);
    return false;
}

void TFPrincipal::QuantidadeEValores(plat::TDBQuery& item, plat::TDBQuery& destino)
{
    const double quantidade = F(item, "QTDE").AsFloat();
    const double valor = F(item, "VALOR").AsFloat();
    destino.ParamByName(QStringLiteral("quantidade")) = quantidade;
    // Without a quantity there is no unit price to derive: the line value stands.
    destino.ParamByName(QStringLiteral("valorunitario")) = quantidade != 0 ? valor / quantidade : valor;
    destino.ParamByName(QStringLiteral("valortotal")) = valor;
}

void TFPrincipal::PercorrerItensLigados(int pedidoId, const std::function<void(plat::TDBQuery&, int)>& gravar)
{
    auto& itens = DM1->Qws_pedidos_itens;
    itens.ParamByName(QStringLiteral("pedido_id")) = pedidoId;
    itens.Open();
    int numeroItem = 0;
    for (itens.First(); !itens.Eof(); itens.Next()) {
        // Items whose catalogue entry has no local product are left out.
        const int codproduto = CodigoOrvalisDoItem(F(itens, "ID_PRODUTO").AsInteger());
        if (codproduto <= 0)
            continue;
        gravar(itens, codproduto);
        PontoDeFalha(QStringLiteral("item:%1").arg(++numeroItem));
    }
    itens.Close();
}

int TFPrincipal::CodigoOrvalisDoItem(int idProduto)
{
    auto& produto = DM1->QProdutoPorID;
    produto.ParamByName(QStringLiteral("id")) = idProduto;
    produto.ParamByName(QStringLiteral("user_id")) = user_id;
    produto.Open();
    const int cod = produto.IsEmpty() ? 0 : F(produto, "codigo_orvalis").AsInteger();
    produto.Close();
    return cod;
}

int TFPrincipal::InserirClienteDoPedido(const QString& numero)
{
    auto& pedido = DM1->QVerificar_ws_pedidos;
    auto& ins = DM1->QInsereCliente;
    // The texts are cut to the columns of "cliente", so one long field never
    // blocks an order.
    ins.ParamByName(QStringLiteral("razaosocialnome")) =
        CortarTexto(F(pedido, "nome").AsString().replace(QStringLiteral("%20"), QStringLiteral(" ")), 65);
    ins.ParamByName(QStringLiteral("cep")) = CepDoPedido();
    ins.ParamByName(QStringLiteral("logradouro")) = CortarTexto(F(pedido, "rua").AsString(), 41);
    ins.ParamByName(QStringLiteral("numero")) = CortarTexto(numero, 20);
    ins.ParamByName(QStringLiteral("complemento")) = CortarTexto(F(pedido, "complemento").AsString(), 40);
    ins.ParamByName(QStringLiteral("bairro")) = CortarTexto(F(pedido, "bairro").AsString(), 41);
    ins.ParamByName(QStringLiteral("telefone")) = CortarTexto(FormatarTelefone(F(pedido, "telefone").AsString()), 14);
    ins.ParamByName(QStringLiteral("email")) = CortarTexto(F(pedido, "email").AsString(), 40);
    ins.ParamByName(QStringLiteral("datacadastro")) = plat::Now();
    ins.ParamByName(QStringLiteral("codcidade")) = FCodCidade;
    ins.Open();
    const int cod = F(ins, "codcliente").AsInteger();
    ins.Close();
    return cod;
}

QString TFPrincipal::CepDoPedido()
{
    return CortarTexto(plat::FormatMaskText(QStringLiteral("99999-999;0;_"),
                                            SomenteNumero(F(DM1->QVerificar_ws_pedidos, "cep").AsString())),
                       9);
}

bool TFPrincipal::BuscarClientePorTelefone(const QString& telefone, const QString& alternativo)
{
    // A blank telephone would match every customer stored without one.
    if (telefone.trimmed().isEmpty())
        return false;
    auto& cliente = DM1->QVerificarCliente;
    cliente.ParamByName(QStringLiteral("telefone")) = telefone;
    cliente.ParamByName(QStringLiteral("telefone2")) = alternativo;
    cliente.Open();
    if (cliente.IsEmpty())
        return false;
    cliente.First();
    return true;
}

void TFPrincipal::ImportarPedidosRestaurante()
{
    TConfigPedidos cfg = LerConfigPedidos();
    PercorrerPedidosPendentes([&](int id) {
        auto& lista = DM1->QVerificar_ws_pedidos;
        auto& entrega = DM1->QEnviarEntrega;
        entrega.ParamByName(QStringLiteral("pedido_id")) = id;
        entrega.Open();
        if (!entrega.IsEmpty()) {
            if (F(lista, "status").AsString() == QLatin1String("Cancelado")) {
                // The local status is written first: if that fails the order
                // stays pending and is cancelled on a later pass.
                entrega.Edit();
                F(entrega, "status").SetValue(QStringLiteral("Cancelada"));
                codentrega = F(entrega, "codentrega").AsInteger();
                entrega.ApplyUpdates();
                MarcarEnviado(id, true);
                return false;  // one cancellation per pass
            }
            // Written by an earlier pass that could not flag it.
            MarcarEnviado(id, true);
            return true;
        }
        if (!ItensValidos(id))
            return true;
        if (cfg.ImportarAberto || cfg.ImportarEmAndamento || cfg.ImportarFinalizado) {
            bool divergente = false;
            try {
                importaentregabalacaocabecalhorodape(cfg);
                divergente = importaitensentregabalacao(cfg);
            } catch (...) {
                FTransacao.reset();  // rolls back whatever the order wrote
                FSequenciasPendentes = {};
                throw;
            }
            if (!divergente)
                Label2->setText(QStringLiteral("Último Envio Pedido ") + DataHoraPadrao(plat::Now()));
        }
        return true;
    });
}

void TFPrincipal::GravarCliente()
{
    auto& pedido = DM1->QVerificar_ws_pedidos;
    const QString telefone = F(pedido, "telefone").AsString();
    telefone2 = telefone.size() == 11 ? QString(telefone).remove(2, 1) : telefone;
    if (!BuscarClientePorTelefone(telefone, telefone2)) {
        codcliente = InserirClienteDoPedido(F(pedido, "unidade").AsString());
        return;
    }
    auto& cliente = DM1->QVerificarCliente;
    const QString nome = F(pedido, "nome").AsString().replace(QStringLiteral("%20"), QStringLiteral(" "));
    codcliente = F(cliente, "codcliente").AsInteger();
    cliente.Edit();
    F(cliente, "observacao").SetValue(nome);
    F(cliente, "razaosocialnome").SetValue(CortarTexto(nome, 65));
    F(cliente, "cep").SetValue(CepDoPedido());
    F(cliente, "logradouro").SetValue(CortarTexto(F(pedido, "rua").AsString(), 41));
    F(cliente, "numero").SetValue(CortarTexto(F(pedido, "unidade").AsString(), 20));
    F(cliente, "complemento").SetValue(CortarTexto(F(pedido, "complemento").AsString(), 40));
    F(cliente, "bairro").SetValue(CortarTexto(F(pedido, "bairro").AsString(), 41));
    F(cliente, "telefone").SetValue(CortarTexto(FormatarTelefone(telefone), 14));
    F(cliente, "email").SetValue(CortarTexto(F(pedido, "email").AsString(), 40));
    cliente.Post();
    cliente.ApplyUpdates();
}

int TFPrincipal::UltimaSequencia(const TConfigPedidos& cfg, const QString& tipo)
{
    plat::TDBQuery* q = nullptr;
    const char* coluna = "sequenciadiariaentrega";
    if (cfg.SequenciaUnificada) {
        q = &DM1->QUltSequenciaDiariaEntregaBalcao;
    } else if (tipo == QLatin1String("ENTREGA")) {
        q = &DM1->QUltSequenciaDiariaEntrega;
    } else {
        q = &DM1->QUltSequenciaDiariaBalcao;
        coluna = "sequenciadiariabalcao";
    }
    q->Open();
    q->Last();
    const int ultimo = q->IsEmpty() ? 0 : F(*q, coluna).AsInteger();
    q->Close();
    return ultimo;
}

void TFPrincipal::ZerarSequencia(plat::TDBQuery& q)
{
    q.ParamByName(QStringLiteral("zerar")) = false;
    q.ExecSQL();
}

TFPrincipal::TSequencias TFPrincipal::CalcularSequencias(TConfigPedidos& cfg, const QString& tipo)
{
    sequenciaunificada = UltimaSequencia(cfg, tipo);
    const int proximo = sequenciaunificada + 1;
    const bool entrega = tipo == QLatin1String("ENTREGA");
    const bool zerar = entrega ? cfg.ZerarEntrega : cfg.ZerarBalcao;
    TSequencias s;
    if (zerar) {
        if (cfg.SequenciaUnificada) {
            s.Entrega = 1;
            s.Balcao = 1;
            ZerarSequencia(DM1->QZerarSequenciaEntrega);
            ZerarSequencia(DM1->QZerarSequenciaBalcao);
            s.LimpouEntrega = s.LimpouBalcao = true;
        } else if (entrega) {
            s.Entrega = 1;
            ZerarSequencia(DM1->QZerarSequenciaEntrega);
            s.LimpouEntrega = true;
        } else {
            s.Balcao = 1;
            ZerarSequencia(DM1->QZerarSequenciaBalcao);
            s.LimpouBalcao = true;
        }
    } else if (cfg.SequenciaUnificada) {
        s.Entrega = proximo;
        s.Balcao = proximo;
    } else if (entrega) {
        s.Entrega = proximo;
    } else {
        s.Balcao = proximo;
    }
    return s;
}

void TFPrincipal::importaentregabalacaocabecalhorodape(TConfigPedidos& cfg)
{
    GravarCliente();
    PontoDeFalha(QStringLiteral("cliente"));

    auto& pedido = DM1->QVerificar_ws_pedidos;
    FTransacao = std::make_unique<plat::TDBTransaction>(DM1->ZConnection1);
    FSequenciasPendentes = {};

    const QString codigo = F(pedido, "codigo_pedido").AsString();
    const QString observacao = F(pedido, "observacao").AsString();
    const QString obs = observacao == QStringLiteral("*Não informado*")
                            ? CortarTexto(QStringLiteral("COD SITE: ") + codigo, 200)
                            : CortarTexto(observacao + QStringLiteral(" COD SITE: ") + codigo, 199);
    const QString tipo = F(pedido, "opcao_delivery").AsString().toUpper() == QLatin1String("FALSE")
                             ? QStringLiteral("BALCAO")
                             : QStringLiteral("ENTREGA");
    const double valorTroco = F(pedido, "valor_troco").AsFloat();
    const double total = F(pedido, "total").AsFloat();
    const QVariant data = F(pedido, "data").IsNull() ? Nulo() : QVariant(F(pedido, "data").AsDateTime());

    TSequencias seq = CalcularSequencias(cfg, tipo);
    if (cfg.SequenciaDoSite) {
        const int doSite = F(pedido, "pedido_codigo_sequencial").AsInteger();
        if (cfg.SequenciaUnificada) {
            seq.Entrega = doSite;
            seq.Balcao = doSite;
        } else if (tipo == QLatin1String("ENTREGA")) {
            seq.Entrega = doSite;
        } else {
            seq.Balcao = doSite;
        }
    }
    FSequenciasPendentes = seq;

    auto& ins = DM1->QInsereEntrega;
    ins.ParamByName(QStringLiteral("datahorasolicitacao")) = data;
    ins.ParamByName(QStringLiteral("codcliente")) = codcliente;
    ins.ParamByName(QStringLiteral("totalprodutos")) = F(pedido, "sub_total").AsFloat();
    ins.ParamByName(QStringLiteral("taxaentrega")) = F(pedido, "valor_taxa").AsFloat();
    ins.ParamByName(QStringLiteral("taxatotalgeral")) = total;
    ins.ParamByName(QStringLiteral("observacoes")) = obs;
    ins.ParamByName(QStringLiteral("status")) =
        cfg.SalvarComoFechada ? QStringLiteral("Fechada") : QStringLiteral("Aberta");
    ins.ParamByName(QStringLiteral("tipo")) = tipo;
    ins.ParamByName(QStringLiteral("troco")) = valorTroco != 0 ? valorTroco - total : 0.0;
    ins.ParamByName(QStringLiteral("pagamentoemdinheiro")) =
        F(pedido, "forma_pagamento").AsString().toLower() == QLatin1String("dinheiro") ? valorTroco : 0.0;
    ins.ParamByName(QStringLiteral("desconto")) = 0;
    ins.ParamByName(QStringLiteral("acrescimo")) = 0;
    ins.ParamByName(QStringLiteral("descontoentrega")) = F(pedido, "desconto").AsInteger();
    ins.ParamByName(QStringLiteral("acrescimoentrega")) = F(pedido, "taxa_pagamento").AsFloat();
    ins.ParamByName(QStringLiteral("codigopedidotarunedelivery")) = F(pedido, "id").AsInteger();
    ins.ParamByName(QStringLiteral("sequenciadiariabalcao")) = seq.Balcao;
    ins.ParamByName(QStringLiteral("sequenciadiariaentrega")) = seq.Entrega;
    ins.ParamByName(QStringLiteral("datahorafechamento")) = data;
    ins.Open();
    codentrega = F(ins, "codentrega").AsInteger();
    ins.Close();
    PontoDeFalha(QStringLiteral("entrega"));

    AjustaPagamentoEntrega(codentrega, F(pedido, "codigo_forma_pagamento_orvalis").AsInteger());
    PontoDeFalha(QStringLiteral("pagamento"));
}

void TFPrincipal::AjustaPagamentoEntrega(int CodEntrega, int CodPagamentoOrvalis)
{
    auto& entrega = DM1->TabEntrega;
    auto& forma = DM1->QFormaPagamento;
    auto& pagamento = DM1->TabPagamento;
    entrega.ParamByName(QStringLiteral("codentrega")) = CodEntrega;
    entrega.Open();
    auto achada = FCache.Formas.constFind(CodPagamentoOrvalis);
    if (achada == FCache.Formas.cend()) {
        forma.ParamByName(QStringLiteral("codformapagamento")) = CodPagamentoOrvalis;
        forma.Open();
        achada = FCache.Formas.insert(
            CodPagamentoOrvalis, {forma.IsEmpty() ? QVariant(0) : QVariant(F(forma, "codformapagamento").AsInteger()),
                                  F(forma, "descricao").AsString()});
        forma.Close();
    }
    pagamento.ParamByName(QStringLiteral("codentrega")) = CodEntrega;
    pagamento.Open();

    const double emDinheiro = F(entrega, "pagamentoemdinheiro").AsFloat();
    const QDateTime agora = plat::Now();
    pagamento.Append();
    F(pagamento, "codpedido").SetValue(0);
    F(pagamento, "codentrega").SetValue(CodEntrega);
    F(pagamento, "codformapagamento").SetValue(achada->first);
    F(pagamento, "valorpago").SetValue(emDinheiro > 0 ? emDinheiro : F(entrega, "taxatotalgeral").AsFloat());
    F(pagamento, "descformapgto").SetValue(achada->second);
    F(pagamento, "troco").SetValue(F(entrega, "troco").AsFloat());
    F(pagamento, "horapagamento").SetValue(agora.time());
    F(pagamento, "datahorainsercao").SetValue(agora);
    pagamento.Post();
    pagamento.ApplyUpdates();

    entrega.Edit();
    F(entrega, "formapagamento").SetValue(Nulo());
    F(entrega, "pgto").SetValue(Nulo());
    F(entrega, "pagamentoemdinheiro").SetValue(0);
    entrega.Post();
    entrega.ApplyUpdates();
}

bool TFPrincipal::importaitensentregabalacao(TConfigPedidos& cfg)
{
    auto& pedido = DM1->QVerificar_ws_pedidos;
    const int id = F(pedido, "id").AsInteger();
    const QString codigo = F(pedido, "codigo_pedido").AsString();
    const QString status = F(pedido, "status").AsString();
    // From here on the delivery's rows commit together or not at all.
    std::unique_ptr<plat::TDBTransaction> transacao = std::move(FTransacao);

    if (status != QLatin1String("Em Andamento") && status != QLatin1String("Aberto") &&
        status != QLatin1String("Finalizado")) {
        // Cancelled before its import: the header stays, the next pass
        // cancels it.
        transacao->Commit();
        AplicarSequenciasConfirmadas(cfg);
        return false;
    }

    PercorrerItensLigados(id, [&](plat::TDBQuery& itens, int codproduto) {
        const QString nome = F(itens, "nome").AsString();
        const int seta = nome.indexOf(QStringLiteral(">>"));
        if (seta >= 0)
            tamanho = F(itens, "alterou_nome").AsString() == QLatin1String("0") ? nome.mid(seta + 3) : nome;
        else
            tamanho.clear();

        QString obs;
        if (!tamanho.trimmed().isEmpty())
            obs = QStringLiteral("OBS: ") + tamanho;
        const QString obsItem = F(itens, "OBS").AsString();
        if (obsItem != QStringLiteral("Não"))
            obs = obs.trimmed().isEmpty() ? obsItem : obs + QStringLiteral(" - ") + obsItem;
        if (!obs.trimmed().isEmpty())
            obs += kCRLF;
        auto& adicionais = DM1->Qws_adicionais_itens_pedidos;
        adicionais.ParamByName(QStringLiteral("id")) = F(itens, "ID_TABELA").AsInteger();
        adicionais.Open();
        for (adicionais.First(); !adicionais.Eof(); adicionais.Next())
            obs += cfg.IdentificacaoAcrescimo + u' ' + F(adicionais, "nome").AsString() + kCRLF;
        adicionais.Close();

        auto& ins = DM1->QInsereProdutoEntrega;
        ins.ParamByName(QStringLiteral("codentrega")) = codentrega;
        ins.ParamByName(QStringLiteral("codproduto")) = codproduto;
        QuantidadeEValores(itens, ins);
        ins.ParamByName(QStringLiteral("observacoes")) = obs;
        ins.ParamByName(QStringLiteral("cancelado")) = false;
        ins.ParamByName(QStringLiteral("impressao")) = QStringLiteral("1");
        ins.Open();
        ins.Close();
    });

    auto& local = DM1->QVerificarQTDItensEntregaOrvalis;
    local.ParamByName(QStringLiteral("codentrega")) = codentrega;
    local.Open();
    const int64_t qtdLocal = F(local, "qtd").AsLargeInt();
    local.Close();
    auto& nuvem = DM1->QVerificarQTDItensEntregaNuvem;
    nuvem.ParamByName(QStringLiteral("pedido_id")) = id;
    nuvem.Open();
    const int64_t qtdNuvem = F(nuvem, "qtd").AsLargeInt();
    nuvem.Close();
    PontoDeFalha(QStringLiteral("contagem"));

    if (qtdLocal != qtdNuvem) {
        transacao->Rollback();
        Label2->setText(QStringLiteral("Pedido ") + codigo + QStringLiteral(" com divergência de itens"));
        Memo1->setPlainText(CarimboMemo(plat::Now()) + QStringLiteral(" - Pedido ") + codigo +
                            QStringLiteral(" com divergência de itens na importação (cabeçalho não importado)"));
        return true;
    }
    if (!cfg.NaoImprimir) {
        auto& liberar = DM1->QPassarEntregaRetiradaParaZero;
        liberar.ParamByName(QStringLiteral("codentrega")) = codentrega;
        liberar.ExecSQL();
    }
    transacao->Commit();
    AplicarSequenciasConfirmadas(cfg);
    PontoDeFalha(QStringLiteral("flag"));
    MarcarEnviado(id, true);
    return false;
}

void TFPrincipal::AplicarSequenciasConfirmadas(TConfigPedidos& cfg)
{
    // Every flag the reset statements cleared is cleared in the pass's copy
    // too, so the next order of the same pass continues from 1.
    if (FSequenciasPendentes.LimpouEntrega)
        cfg.ZerarEntrega = false;
    if (FSequenciasPendentes.LimpouBalcao)
        cfg.ZerarBalcao = false;
    FSequenciasPendentes = {};
}

void TFPrincipal::SequenciaDiariaEntrega(int CodEntrega)
{
    auto& entrega = DM1->TabEntrega;
    entrega.ParamByName(QStringLiteral("codentrega")) = CodEntrega;
    entrega.Open();
    // The settings are read as they stand; this copy is never kept.
    TConfigPedidos cfg = LerConfigPedidos();
    const TSequencias seq = CalcularSequencias(cfg, F(entrega, "tipo").AsString());
    entrega.Edit();
    if (seq.Entrega.isValid())
        F(entrega, "sequenciadiariaentrega").SetValue(seq.Entrega);
    if (seq.Balcao.isValid())
        F(entrega, "sequenciadiariabalcao").SetValue(seq.Balcao);
    entrega.Post();
    entrega.ApplyUpdates();
}
