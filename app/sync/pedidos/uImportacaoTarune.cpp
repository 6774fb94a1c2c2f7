/*
 * Fits an order from the delivery platform to the local columns and checks that its items are
 * linked to products that exist locally. For the check, a reader takes the lines from the cloud
 * database, AgruparItensLidos folds rows into one entry per line, ProdutosExistentes looks the
 * linked codes up locally, and MotivoDosItens words the result, an empty text meaning approval.
 * Numbering starts in DefinirSequencias, UsarSequenciaDoSite may replace the number, and
 * ConfirmarSequencias then ends a pending reset in the configuration. The telephone functions
 * build on FormatarTelefone, so that the stored, searched and reported forms agree.
 */
#include "uImportacaoTarune.h"
#include "DBComponents.h"
#include "MaskFormat.h"
#include "uComando.h"
#include "uFormatos.h"
#include "uPedidoPlataforma.h"
#include "vtPoolQuery.h"
#include <utility>
#include <algorithm>
#include <cmath>

// The caller supplies the locking itself in travar; here the record's name only becomes the
// message that goes with it.
void TravarRegistroDaImportacao(const QString& registro, const std::function<void()>& travar)
{
    plat::TravarRegistroNomeado(registro + QStringLiteral(" não foi liberado a tempo"), travar);
}

// Compares with '0' to '9' rather than using QChar::isDigit, which also accepts the digits of
// other scripts.
QString SomenteNumero(const QString& texto)
{
    QString out;
    for (QChar c : texto)
        if (c >= u'0' && c <= u'9')
            out += c;
    return out;
}

// PostgreSQL text cannot hold a NUL character, so NULs go first and the cut then counts only
// characters that will be stored. A tamanho of 0 or less means no cut.
QString TextoDaColuna(const QString& texto, int tamanho)
{
    QString limpo = texto;
    limpo.remove(QChar(u'\0'));
    return tamanho > 0 ? CortarTexto(limpo, tamanho) : limpo;
}

// Returns the value unrounded; rounding serves only the range test. With precisao 10 and escala 2
// the limit is 10^10: 99999999.99 scales to 9999999999 and passes, while 99999999.999 rounds to
// 10000000000 and is refused. NaN and infinity are refused too.
double ValorDaColuna(double valor, int precisao, int escala, const char* coluna, const QString& codigoPedido)
{
    // As the server rounds it to the column's decimals.
    const double limite = std::pow(10.0, precisao);
    if (std::isfinite(valor) && std::abs(std::round(valor * std::pow(10.0, escala))) < limite)
        return valor;
    // The message gives the room before the decimal comma, precisao minus escala: 8 digits for a
    // 10,2 column. 17 significant digits show the double exactly enough to tell it from its
    // neighbours.
    throw EPedidoRecusado(QStringLiteral("Pedido %1 recusado: o valor %2 não cabe em %3 (até %4 dígitos antes da "
                                         "vírgula)")
                              .arg(codigoPedido, QString::number(valor, 'g', 17), QLatin1String(coluna))
                              .arg(precisao - escala));
}

QString TelefoneDoCliente(const QString& telefone)
{
    // The customer's column holds 14 characters: the display form when it
    // fits, else the digits alone, else the display form cut. An order is
    // never refused for its telephone (AvisoTelefone tells what was kept).
    const QString forma = TImportacaoTarune::FormatarTelefone(telefone);
    if (forma.size() <= kTamanhoTelefone)
        return forma;
    const QString digitos = SomenteNumero(telefone);
    if (!digitos.isEmpty() && digitos.size() <= kTamanhoTelefone)
        return digitos;
    return forma.left(kTamanhoTelefone);
}

// Gives an empty text when the display form was kept whole. It calls the same TelefoneDoCliente
// that fills the customer's column, so the warning quotes what is really stored; a change to one
// rule reaches both.
QString AvisoTelefone(const TPedidoPlataforma& pedido)
{
    const QString guardado = TelefoneDoCliente(pedido.Telefone);
    if (guardado == TImportacaoTarune::FormatarTelefone(pedido.Telefone))
        return QString();
    return QStringLiteral("Pedido %1: o telefone \"%2\" não cabe no cadastro do cliente (até %3 caracteres) e foi "
                          "gravado como \"%4\"")
        .arg(pedido.CodigoPedido, TextoDaColuna(pedido.Telefone))
        .arg(kTamanhoTelefone)
        .arg(guardado);
}

TConfigPedidos ConfigPedidosDe(const TConfiguracoesDelivery& configuracoes)
{
    TConfigPedidos c;
    // Settings not yet read give the defaults of TConfigPedidos; the two pointers below are
    // followed only after this test.
    if (!configuracoes.Lidas())
        return c;
    const TConfiguracao& c1 = *configuracoes.Configuracao;
    const TConfiguracao2& c2 = *configuracoes.Configuracao2;
    c.ImportarAberto = c2.ImportarAberto;
    c.ImportarEmAndamento = c2.ImportarEmAndamento;
    c.ImportarFinalizado = c2.ImportarFinalizado;
    c.SalvarComoFechada = c2.ImportarDoSiteESalvarComoFechada;
    c.SequenciaDoSite = c2.ZeraSequenciaDiariaDeliveryERestaurante;
    c.NaoImprimir = c2.NaoImprimirImportacaoDelivery;
    c.IdentificacaoAcrescimo = c2.IdentificacaoAcrescimo;
    c.SequenciaUnificada = c1.SequenciaUnificada;
    c.ZerarEntrega = c1.ZerarSequenciaDiaria;
    c.ZerarBalcao = c1.Zerarsequenciadiariabalcao;
    return c;
}

namespace {

// The number columns a delivery of `tipo` fills: both when the numbering is unified.
struct TColunasSequencia {
    bool Entrega = false, Balcao = false;
};

// Anything other than exactly "ENTREGA" counts as counter service. Both DefinirSequencias and
// UsarSequenciaDoSite choose their columns here, so they fill the same ones.
TColunasSequencia ColunasSequencia(const TConfigPedidos& cfg, const QString& tipo)
{
    if (cfg.SequenciaUnificada)
        return {true, true};
    const bool entrega = tipo == QLatin1String("ENTREGA");
    return {entrega, !entrega};
}

}  // namespace

// Takes the number after ultimo, or 1 when a reset is pending for this tipo. With separate
// numbering, "ENTREGA" and ultimo 41, Entrega becomes 42 and Balcao keeps its default; with
// ZerarEntrega set, Entrega becomes 1 and LimpouEntrega is true. The configuration is not changed
// here, so the reset stays pending until ConfirmarSequencias.
TSequencias DefinirSequencias(const TConfigPedidos& cfg, const QString& tipo, int ultimo)
{
    // Under unified numbering the flag of the order's own tipo still decides, and both columns
    // then get the same number and the same reset mark.
    const bool zerar = tipo == QLatin1String("ENTREGA") ? cfg.ZerarEntrega : cfg.ZerarBalcao;
    const int numero = zerar ? 1 : ultimo + 1;
    const TColunasSequencia colunas = ColunasSequencia(cfg, tipo);
    TSequencias s;
    if (colunas.Entrega) {
        s.Entrega = numero;
        s.LimpouEntrega = zerar;
    }
    if (colunas.Balcao) {
        s.Balcao = numero;
        s.LimpouBalcao = zerar;
    }
    return s;
}

// Replaces only the numbers. The Limpou marks stay as DefinirSequencias left them, so a pending
// reset is still confirmed when the site's number is used. It must run after DefinirSequencias,
// which builds a new TSequencias each time.
void UsarSequenciaDoSite(TSequencias& seq, const TConfigPedidos& cfg, const QString& tipo, int doSite)
{
    if (!cfg.SequenciaDoSite)
        return;
    const TColunasSequencia colunas = ColunasSequencia(cfg, tipo);
    if (colunas.Entrega)
        seq.Entrega = doSite;
    if (colunas.Balcao)
        seq.Balcao = doSite;
}

// Without this step the flag would stay set in cfg and the next order of that kind would be
// numbered 1 again. Flags are only lowered here, and only for columns that seq marks as reset.
void ConfirmarSequencias(TConfigPedidos& cfg, const TSequencias& seq)
{
    if (seq.LimpouEntrega)
        cfg.ZerarEntrega = false;
    if (seq.LimpouBalcao)
        cfg.ZerarBalcao = false;
}

// Only "false", in upper or lower case, means counter service; an empty or unknown option is
// treated as a delivery.
QString TipoEntregaDoPedido(const QString& opcaoDelivery)
{
    return opcaoDelivery.toUpper() == QLatin1String("FALSE") ? QStringLiteral("BALCAO") : QStringLiteral("ENTREGA");
}

// The site's placeholder is dropped instead of being kept in front of the code. With code 123,
// "*Não informado*" gives "COD SITE: 123" and "Sem cebola" gives "Sem cebola COD SITE: 123". The
// placeholder must match exactly, accents and asterisks included.
QString ObservacaoComCodigoSite(const QString& observacao, const QString& codigo)
{
    return observacao == QStringLiteral("*Não informado*") ? QStringLiteral("COD SITE: ") + codigo
                                                            : observacao + QStringLiteral(" COD SITE: ") + codigo;
}

// Only the encoded space is undone; other percent sequences stay as they came.
QString NomeDoPedido(const QString& nome)
{
    return QString(nome).replace(QStringLiteral("%20"), QStringLiteral(" "));
}

// Gives the older ten-digit form of a mobile number, without its ninth digit: 11987654321 becomes
// 1187654321. It needs 11 digits, an area code without zeros, a 9, and then a digit from 6 to 9;
// anything else comes back as its digits, unchanged.
QString TelefoneAlternativo(const QString& telefone)
{
    const QString d = SomenteNumero(telefone);
    const auto entre = [](QChar c, char16_t de, char16_t ate) { return c >= de && c <= ate; };
    // The size test comes first because the index accesses after it rely on there being 11 digits.
    const bool celular = d.size() == 11 && entre(d[0], u'1', u'9') && entre(d[1], u'1', u'9') && d[2] == u'9' &&
                         entre(d[3], u'6', u'9');
    return celular ? QString(d).remove(2, 1) : d;
}

// Starts from the stored form and not from the order's raw text, so the digits searched are those
// the customer's column holds. For "+55 11 98765-4321" that is 11987654321, without the country
// code.
QString TelefoneDeBusca(const QString& telefone)
{
    return SomenteNumero(TelefoneDoCliente(telefone));
}

QString CepDoPedido(const QString& cep)
{
    // Eight digits and the hyphen make the 9 characters kept: 12345678 becomes 12345-678.
    return CortarTexto(plat::FormatMaskText(QStringLiteral("99999-999;0;_"), SomenteNumero(cep)), 9);
}

TClienteDoPedido ClienteDoPedido(const TPedidoPlataforma& pedido, const QString& numero)
{
    TClienteDoPedido c;
    // Nome keeps its full length; RazaoSocialNome is the copy cut for the column. The other
    // lengths passed below are the limits of the fields they fill.
    c.Nome = NomeDoPedido(pedido.Nome);
    c.RazaoSocialNome = TextoDaColuna(c.Nome, 65);
    c.Cep = CepDoPedido(pedido.Cep);
    c.Logradouro = TextoDaColuna(pedido.Rua, 41);
    c.Numero = TextoDaColuna(numero, 20);
    c.Complemento = TextoDaColuna(pedido.Complemento, 40);
    c.Bairro = TextoDaColuna(pedido.Bairro, 41);
    c.Telefone = TelefoneDoCliente(pedido.Telefone);
    c.Email = TextoDaColuna(pedido.Email, 40);
    return c;
}

// The value received is the total of the line: 3 units worth 30 give a unit price of 10. The total
// is passed on as it came, not multiplied back, so the division cannot alter it.
TQuantidadeEValores QuantidadeEValores(double qtde, double valor)
{
    // Without a quantity there is no unit price to derive: the line value stands.
    return {qtde, qtde != 0 ? valor / qtde : valor, valor};
}

QString TamanhoDoItem(const QString& nome, bool nomeAlterado)
{
    const int seta = nome.indexOf(QStringLiteral(">>"));
    if (seta < 0)
        return QString();
    // The + 3 skips the two arrows and the one character after them: in "Pizza >> Grande" the
    // arrows start at 6 and the text from 9 is "Grande". A changed name is given whole, but only
    // when it has arrows.
    return nomeAlterado ? nome : nome.mid(seta + 3);
}

// Joins size, remark and add-ons, each add-on on its own line. With "Pizza >> Grande" unchanged,
// the remark "Sem sal", the add-on "Bacon" and "+" as identification, the result is "OBS: Grande -
// Sem sal" and then "+ Bacon", both ended by kCRLF. The remark "Não" stands for no remark.
QString ObservacaoItemEntrega(const QString& nome, bool nomeAlterado, const QString& obsItem,
                              const QStringList& adicionais, const QString& identificacaoAcrescimo)
{
    const QString tamanho = TamanhoDoItem(nome, nomeAlterado);
    QString obs;
    if (!tamanho.trimmed().isEmpty())
        obs = QStringLiteral("OBS: ") + tamanho;
    if (obsItem != QStringLiteral("Não"))
        obs = obs.trimmed().isEmpty() ? obsItem : obs + QStringLiteral(" - ") + obsItem;
    if (!obs.trimmed().isEmpty())
        obs += kCRLF;
    for (const QString& adicional : adicionais)
        obs += identificacaoAcrescimo + u' ' + adicional + kCRLF;
    return obs;
}

// ------------------------------------------------------------- item check

QString ListaDeInteiros(const QList<int32_t>& codigos)
{
    QStringList textos;
    for (int32_t codigo : codigos)
        textos << QString::number(codigo);
    return u'{' + textos.join(u',') + u'}';
}

TVerificadorItens::TVerificadorItens(plat::TDBConnection& local, plat::TDBConnection& nuvem)
    : FLocal(local), FNuvem(nuvem)
{
}

TVerificadorItens::~TVerificadorItens() = default;

bool TVerificadorItens::Validar(int APedidoId, int AUserId, QString& AMotivo, QSet<int>* AProdutosExistentes)
{
    AMotivo.clear();
    // Tested before the read, since LerItensParaConferir queries the cloud as the argument of
    // Conferir, before Conferir can make its own test.
    if (!FNuvem.Connected() || !FLocal.Connected()) {
        AMotivo = QStringLiteral("Sem conexão ativa com o banco de dados da nuvem ou local.");
        return false;
    }
    return Conferir(LerItensParaConferir(FNuvem, APedidoId, AUserId), AMotivo, AProdutosExistentes);
}

namespace {

// The local product a line's link names; 0 when it names none (null, or a
// code of 0 or below).
int32_t ProdutoDoVinculo(const plat::TDBField& codigo)
{
    return codigo.IsNull() ? 0 : std::max(codigo.AsInteger(), 0);
}

// What the item check reads of a line: its key, name, product and link,
// each column found once a statement run, not once a row (names as the
// field index keeps them, in lower case).
struct TColunasParaConferir {
    // Keeps references to the query's fields, so it must not outlive the query. The readers build
    // it after Open and finish with it before Close.
    explicit TColunasParaConferir(plat::TDBQuery& q)
        : IdTabela(F(q, "id_tabela")), Nome(F(q, "nome")), IdProduto(F(q, "id_produto")),
          Vinculo(F(q, "codigo_orvalis"))
    {
    }
    // Fills only what MotivoDosItens and ProdutosDosItens need; quantity, value, remark and
    // add-ons keep their defaults.
    TItemLido Ler() const
    {
        TItemLido item;
        item.Linha.IdTabela = IdTabela.AsInteger();
        item.Linha.Nome = TextoDaColuna(Nome.AsString());
        item.Linha.IdProduto = IdProduto.AsInteger();
        item.CodProduto = ProdutoDoVinculo(Vinculo);
        return item;
    }
    plat::TDBField &IdTabela, &Nome, &IdProduto, &Vinculo;
};

// The lines of the check for up to this many orders go in one statement. Its
// text takes a power of two of ids (the last one repeated), so that a few
// prepared texts serve any listing.
constexpr qsizetype kPedidosPorLeitura = 64;

// Needs at least one order, since an empty "in ()" is not valid SQL.
QString TextoItensParaConferir(qsizetype pedidos)
{
    QStringList ids;
    for (qsizetype k = 0; k < pedidos; ++k)
        ids << QStringLiteral(":pedido_%1").arg(k);
    // The user test belongs to the join and not to the where clause: a line without a link for
    // this user still comes back, with a null code, and is reported instead of vanishing from the
    // check.
    return QStringLiteral("select ip.ID_WS_PEDIDOS, ip.ID_TABELA, ip.nome, ip.ID_PRODUTO, i.codigo_orvalis from "
                          "ws_pedidos_itens ip left join ws_itens i on i.id = ip.ID_PRODUTO and i.user_id = :user_id "
                          "where ip.ID_WS_PEDIDOS in (%1)")
        .arg(ids.join(QStringLiteral(", ")));
}

}  // namespace

QList<TItemLido> AgruparItensLidos(QList<TLinhaItemLida> linhas)
{
    // By line, then by add-on: a line's rows side by side, its add-ons in order.
    std::stable_sort(linhas.begin(), linhas.end(), [](const TLinhaItemLida& a, const TLinhaItemLida& b) {
        return std::pair(a.Item.Linha.IdTabela, a.AdicionalId) < std::pair(b.Item.Linha.IdTabela, b.AdicionalId);
    });
    QList<TItemLido> itens;
    for (TLinhaItemLida& linha : linhas) {
        // Comparing with the last item alone is enough because the sort has put the rows of a line
        // together. The add-on text is read after the item is moved out, which is fine as it lies
        // outside Item.
        if (itens.isEmpty() || itens.constLast().Linha.IdTabela != linha.Item.Linha.IdTabela)
            itens << std::move(linha.Item);
        if (linha.AdicionalId > 0)
            itens.last().Adicionais << linha.Adicional;
    }
    return itens;
}

QList<TItemLido> LerItensParaConferir(plat::TDBConnection& nuvem, int32_t pedidoId, int32_t userId)
{
    const auto r = vt::TvtPoolQuery::Alugar(
        &nuvem,
        QStringLiteral("select ip.ID_TABELA, ip.nome, ip.ID_PRODUTO, i.codigo_orvalis from ws_pedidos_itens ip left "
                       "join ws_itens i on i.id = ip.ID_PRODUTO and i.user_id = :user_id where ip.ID_WS_PEDIDOS = "
                       ":pedido_id"),
        false);
    auto& q = *r;
    q.ParamByName(QStringLiteral("user_id")) = userId;
    q.ParamByName(QStringLiteral("pedido_id")) = pedidoId;
    q.Open();
    QList<TLinhaItemLida> linhas;
    const TColunasParaConferir colunas(q);
    for (q.First(); !q.Eof(); q.Next())
        linhas.emplaceBack().Item = colunas.Ler();
    q.Close();
    return AgruparItensLidos(std::move(linhas));
}

// AProdutosExistentes may be null; when given, it carries the known products from one call to the
// next. The connections are tested here as well because items read elsewhere can be passed in
// directly.
bool TVerificadorItens::Conferir(const QList<TItemLido>& AItens, QString& AMotivo, QSet<int>* AProdutosExistentes)
{
    AMotivo.clear();
    if (!FNuvem.Connected() || !FLocal.Connected()) {
        AMotivo = QStringLiteral("Sem conexão ativa com o banco de dados da nuvem ou local.");
        return false;
    }
    // Only the products not known to stand yet are looked up.
    QList<int32_t> procurar;
    for (int32_t codigo : ProdutosDosItens(AItens))
        if (!AProdutosExistentes || !AProdutosExistentes->contains(codigo))
            procurar << codigo;
    QSet<int> existentes = AProdutosExistentes ? *AProdutosExistentes : QSet<int>();
    existentes.unite(ProdutosExistentes(FLocal, procurar));
    // Only codes that were found go back to the caller's set. A missing product is therefore
    // looked up again in the next call, and is noticed if it has been registered meanwhile.
    if (AProdutosExistentes)
        for (int32_t codigo : ProdutosDosItens(AItens))
            if (existentes.contains(codigo))
                AProdutosExistentes->insert(codigo);
    AMotivo = MotivoDosItens(AItens, existentes);
    return AMotivo.isEmpty();
}

QHash<int32_t, QList<TItemLido>> LerItensParaConferirDosPedidos(plat::TDBConnection& nuvem, int32_t userId,
                                                                const QList<int32_t>& pedidoIds)
{
    QHash<int32_t, QList<TLinhaItemLida>> linhas;
    // Each id gets its entry beforehand, so an order without lines still appears in the result
    // with an empty list, which MotivoDosItens refuses. Repeated ids collapse into one.
    for (int32_t id : pedidoIds)
        linhas.insert(id, {});
    const QList<int32_t> ids = linhas.keys();
    for (qsizetype inicio = 0; inicio < ids.size(); inicio += kPedidosPorLeitura) {
        const qsizetype quantos = std::min(kPedidosPorLeitura, ids.size() - inicio);
        // With 70 ids the second block holds 6, so texto grows to 8 and the last two parameters
        // repeat the sixth id. A repeated id inside "in" does not repeat rows.
        qsizetype texto = 1;
        while (texto < quantos)
            texto *= 2;
        // By the ids alone: no order the listing did not bring is read, and
        // no sort is asked of the server (each order's lines are put in
        // order here).
        const auto r = vt::TvtPoolQuery::Alugar(&nuvem, TextoItensParaConferir(texto), false);
        auto& q = *r;
        q.ParamByName(QStringLiteral("user_id")) = userId;
        for (qsizetype k = 0; k < texto; ++k)
            q.ParamByName(QStringLiteral("pedido_%1").arg(k)) = ids[inicio + std::min(k, quantos - 1)];
        q.Open();
        const TColunasParaConferir colunas(q);
        plat::TDBField& pedido = F(q, "id_ws_pedidos");
        for (q.First(); !q.Eof(); q.Next())
            linhas[pedido.AsInteger()].emplaceBack().Item = colunas.Ler();
        q.Close();
    }
    QHash<int32_t, QList<TItemLido>> porPedido;
    for (auto it = linhas.begin(); it != linhas.end(); ++it)
        porPedido.insert(it.key(), AgruparItensLidos(std::move(*it)));
    return porPedido;
}

QList<TItemLido> LerItensDoPedido(plat::TDBConnection& nuvem, int32_t pedidoId, int32_t userId)
{
    // Each line once per add-on (once without any), put in order here
    // (AgruparItensLidos): asked of the server, an order over two tables with
    // a text column makes it sort through a temporary table on disk, which
    // cost more than the rest of the read.
    const auto r = vt::TvtPoolQuery::Alugar(
        &nuvem,
        QStringLiteral("select ip.ID_TABELA, ip.ID_PRODUTO, ip.QTDE, ip.VALOR, ip.OBS, ip.nome, case when "
                       "i.nome_item<>ip.nome then true else false end as alterou_nome, i.id is not null as "
                       "no_catalogo, case when i.user_id = :user_id then i.codigo_orvalis end as codigo_vinculo, "
                       "a.id as adicional_id, a.nome as adicional from ws_pedidos_itens ip left join ws_itens i on "
                       "i.id=ip.ID_PRODUTO left join ws_adicionais_itens_pedidos a on a.pedidos_itens_id = "
                       "ip.ID_TABELA where ip.ID_WS_PEDIDOS = :pedido_id"),
        false);
    auto& q = *r;
    q.ParamByName(QStringLiteral("user_id")) = userId;
    q.ParamByName(QStringLiteral("pedido_id")) = pedidoId;
    q.Open();
    // Each column found once, not once a row (names as the field index keeps
    // them, in lower case).
    plat::TDBField &idTabela = F(q, "id_tabela"), &idProduto = F(q, "id_produto"), &nome = F(q, "nome"),
                   &obs = F(q, "obs"), &alterouNome = F(q, "alterou_nome"), &qtde = F(q, "qtde"),
                   &valor = F(q, "valor"), &noCatalogo = F(q, "no_catalogo"), &vinculo = F(q, "codigo_vinculo"),
                   &adicionalId = F(q, "adicional_id"), &adicional = F(q, "adicional");
    QList<TLinhaItemLida> linhas;
    for (q.First(); !q.Eof(); q.Next()) {
        TLinhaItemLida& linha = linhas.emplaceBack();
        TItemLido& item = linha.Item;
        item.Linha.IdTabela = idTabela.AsInteger();
        item.Linha.IdProduto = idProduto.AsInteger();
        item.Linha.Nome = TextoDaColuna(nome.AsString());
        item.Linha.Obs = TextoDaColuna(obs.AsString());
        // Without a catalogue row the comparison yields null and the case falls to false, so such
        // an item counts as not renamed.
        item.Linha.NomeAlterado = alterouNome.AsString() != QLatin1String("0");
        item.Linha.Qtde = qtde.AsFloat();
        item.Linha.Valor = valor.AsFloat();
        item.NoCatalogo = noCatalogo.AsBoolean();
        item.CodProduto = ProdutoDoVinculo(vinculo);
        if (!adicionalId.IsNull()) {
            linha.AdicionalId = adicionalId.AsInteger();
            linha.Adicional = TextoDaColuna(adicional.AsString());
        }
    }
    q.Close();
    return AgruparItensLidos(std::move(linhas));
}

// Each code once, in the order of first appearance; lines without a link are left out, as there is
// nothing to look up for them.
QList<int32_t> ProdutosDosItens(const QList<TItemLido>& itens)
{
    QList<int32_t> codigos;
    for (const TItemLido& item : itens)
        if (item.CodProduto > 0 && !codigos.contains(item.CodProduto))
            codigos << item.CodProduto;
    return codigos;
}

// Returns the subset of codigos present in produto; a code absent from the result does not exist
// there. An empty list is answered without a query.
QSet<int> ProdutosExistentes(plat::TDBConnection& local, const QList<int32_t>& codigos)
{
    QSet<int> existentes;
    if (codigos.isEmpty())
        return existentes;
    const auto r = vt::TvtPoolQuery::Alugar(
        &local, QStringLiteral("select codproduto from produto where codproduto = any(cast(:codigos as integer[]))"),
        false);
    auto& q = *r;
    q.ParamByName(QStringLiteral("codigos")) = ListaDeInteiros(codigos);
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        existentes.insert(F(q, "codproduto").AsInteger());
    q.Close();
    return existentes;
}

// Gathers the problems of all the lines instead of stopping at the first, joined by "; ". Conferir
// takes an empty text as approval, so a new kind of refusal must add a text here.
QString MotivoDosItens(const QList<TItemLido>& itens, const QSet<int>& existentes)
{
    if (itens.isEmpty())
        return QStringLiteral("Pedido não possui itens na nuvem.");
    QStringList erros;
    for (const TItemLido& item : itens) {
        QString rotulo = item.Linha.Nome.trimmed();
        if (rotulo.isEmpty())
            rotulo = QStringLiteral("Item ID ") + QString::number(item.Linha.IdProduto);
        if (item.CodProduto <= 0)
            erros << QStringLiteral("Item \"%1\" não possui código Orvalis na nuvem").arg(rotulo);
        else if (!existentes.contains(item.CodProduto))
            erros << QStringLiteral("Item \"%1\" com código Orvalis %2 não existe no banco PostgreSQL")
                         .arg(rotulo)
                         .arg(item.CodProduto);
    }
    return erros.join(QStringLiteral("; "));
}

// The verifier lasts for this call only and no set of known products is handed in, so each call
// looks its products up afresh.
bool TImportacaoTarune::ValidarItensPedido(plat::TDBConnection& local, plat::TDBConnection& nuvem, int APedidoId,
                                           int AUserId, QString& AMotivo)
{
    TVerificadorItens verificador(local, nuvem);
    return verificador.Validar(APedidoId, AUserId, AMotivo);
}

QString TImportacaoTarune::FormatarTelefone(const QString& ATelefone)
{
    const QString todos = SomenteNumero(ATelefone);
    QString digitos = todos;
    // One zero at most is removed, and before the country code test, so that 055 followed by area
    // code and number still shows its 55. Thus 01134567890 becomes 1134567890 and is shown as
    // (11)3456-7890.
    if (digitos.startsWith(u'0'))
        digitos.remove(0, 1);
    // 55 in front of 10 or 11 digits is the country; in front of 8 or 9 it
    // is the area code of a number that has no country code.
    if ((digitos.size() == 12 || digitos.size() == 13) && digitos.startsWith(QLatin1String("55")))
        digitos.remove(0, 2);
    QString mascara;
    switch (digitos.size()) {
    case 8: mascara = QStringLiteral("9999-9999;0;_"); break;
    case 9: mascara = QStringLiteral("99999-9999;0;_"); break;
    case 10: mascara = QStringLiteral("(99)9999-9999;0;_"); break;
    case 11: mascara = QStringLiteral("(99)99999-9999;0;_"); break;
    // Other lengths return all the digits as received, with any leading 0 or 55 still there:
    // "0123" stays "0123".
    default: return todos;
    }
    return plat::FormatMaskText(mascara, digitos);
}
