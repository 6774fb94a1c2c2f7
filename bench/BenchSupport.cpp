#include "BenchSupport.h"

#include "TestDatabases.h"

#include "SqlTrace.h"
#include <QDateTime>
#include <QElapsedTimer>
#include <QMultiHash>
#include <QSqlError>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace bench {

TBancos::TBancos()
{
    PgName = testsupport::CreatePgDatabase();
    testsupport::ConfigurePg(Local, PgName);
    Local.Connect();
}

TBancos::~TBancos()
{
    Local.Disconnect();
    FNuvem.Disconnect();
    try {
        testsupport::DropPgDatabase(PgName);
        if (!FMyName.isEmpty())
            testsupport::DropMyDatabase(FMyName);
    } catch (...) {
        // A database left behind dies with the throwaway server.
    }
}

const QString& TBancos::MyName()
{
    if (FMyName.isEmpty())
        FMyName = testsupport::CreateMyDatabase();
    return FMyName;
}

plat::TDBConnection& TBancos::Nuvem()
{
    if (FNuvem.Database.isEmpty()) {
        testsupport::ConfigureMy(FNuvem, MyName());
        FNuvem.Connect();
    }
    return FNuvem;
}

TSessoesTrabalho::TSessoesTrabalho(TBancos& bancos) : Controladores(bancos.Local.Configuracao())
{
    Local.AplicarConfiguracao(bancos.Local.Configuracao());
    Local.Connect();
    Nuvem.AplicarConfiguracao(bancos.Nuvem().Configuracao());
    Nuvem.Connect();
}

void TRelatorioBench::GravarErro(const QString& Funcao, const QString& MSGErro)
{
    FErros << Funcao + QStringLiteral(": ") + MSGErro;
}

void TRelatorioBench::Verificar()
{
    if (FErros.isEmpty())
        return;
    const QString primeiro = FErros.first();
    FErros.clear();
    throw std::runtime_error(primeiro.toStdString());
}

void Executar(QSqlQuery& q)
{
    if (!q.exec())
        throw std::runtime_error(q.lastError().text().toStdString());
}

QSqlQuery Preparada(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.prepare(sql))
        throw std::runtime_error(q.lastError().text().toStdString());
    return q;
}

std::map<int, double> Saldos(plat::TDBConnection& local)
{
    plat::TDBQuery q(&local);
    q.SetSQL("select codproduto, quantidade::float8 as q from produto");
    q.Open();
    std::map<int, double> saldos;
    for (q.First(); !q.Eof(); q.Next())
        saldos[q.FieldByName("codproduto").AsInteger()] = q.FieldByName("q").AsFloat();
    return saldos;
}

std::map<int, double> Movido(const std::map<int, double>& antes, const std::map<int, double>& depois)
{
    std::map<int, double> movido;
    for (const auto& [produto, saldo] : depois)
        movido[produto] = std::round((saldo - antes.at(produto)) * 1e4) / 1e4;
    return movido;
}

namespace {

// A baseline's statement, run and recorded where ours are.
void Registrada(QSqlQuery& q)
{
    vt::SqlTrace::Add(q.lastQuery(), {});
    Executar(q);
}

}  // namespace

double PassagemReferencia(QSqlDatabase pg, QSqlDatabase my)
{
    QSqlQuery ped = Preparada(my, "select id, codigo_pedido, data, sub_total, valor_taxa, total, telefone, "
                                  "nome, rua, cep from ws_pedidos where user_id = 1 and enviado = 0");
    QSqlQuery itens = Preparada(my, "select ip.ID_WS_PEDIDOS, i.codigo_orvalis, ip.QTDE, ip.VALOR from "
                                    "ws_pedidos_itens ip join ws_itens i on i.id = ip.ID_PRODUTO join "
                                    "ws_pedidos p on p.id = ip.ID_WS_PEDIDOS where p.user_id = 1 and "
                                    "p.enviado = 0");
    QSqlQuery flag = Preparada(my, "update ws_pedidos set enviado = 1 where id = ? and user_id = 1");
    QSqlQuery cli = Preparada(pg, "insert into cliente (razaosocialnome, telefone, logradouro, cep, "
                                  "datacadastro) values (?, ?, ?, ?, now()) returning codcliente");
    QSqlQuery ent = Preparada(pg, "insert into entrega (datahorasolicitacao, codcliente, totalprodutos, "
                                  "taxaentrega, taxatotalgeral, observacoes, status, tipo, "
                                  "codigopedidotarunedelivery, sequenciadiariaentrega) values (?, ?, ?, ?, ?, "
                                  "?, 'Aberta', 'ENTREGA', ?, ?) returning codentrega");
    QSqlQuery pag = Preparada(pg, "insert into pagamentoparcial (codpedido, codentrega, codformapagamento, "
                                  "valorpago, troco, horapagamento, datahorainsercao) values (0, ?, 2, ?, 0, "
                                  "now(), now())");
    QSqlQuery item = Preparada(pg, "insert into produtoentrega (codentrega, codproduto, quantidade, "
                                   "valorunitario, valortotal, observacoes, cancelado) values (?, ?, ?, ?, ?, "
                                   "'', false)");
    QElapsedTimer t;
    t.start();
    Registrada(ped);
    Registrada(itens);
    QMultiHash<int, QVariantList> porPedido;
    while (itens.next())
        porPedido.insert(itens.value(0).toInt(), {itens.value(1), itens.value(2), itens.value(3)});
    int seq = 0;
    while (ped.next()) {
        pg.transaction();
        cli.addBindValue(ped.value(7));
        cli.addBindValue(ped.value(6));
        cli.addBindValue(ped.value(8));
        cli.addBindValue(ped.value(9));
        Registrada(cli);
        cli.next();
        ent.addBindValue(ped.value(2).toDateTime().toString(Qt::ISODate));
        ent.addBindValue(cli.value(0));
        ent.addBindValue(ped.value(3));
        ent.addBindValue(ped.value(4));
        ent.addBindValue(ped.value(5));
        ent.addBindValue(QStringLiteral("COD SITE: ") + ped.value(1).toString());
        ent.addBindValue(ped.value(0));
        ent.addBindValue(++seq);
        Registrada(ent);
        ent.next();
        const QVariant codentrega = ent.value(0);
        pag.addBindValue(codentrega);
        pag.addBindValue(ped.value(5));
        Registrada(pag);
        for (const QVariantList& i : porPedido.values(ped.value(0).toInt())) {
            item.addBindValue(codentrega);
            item.addBindValue(i[0]);
            item.addBindValue(i[1]);
            item.addBindValue(i[2].toDouble() / i[1].toDouble());
            item.addBindValue(i[2]);
            Registrada(item);
        }
        pg.commit();
        flag.addBindValue(ped.value(0));
        Registrada(flag);
    }
    return t.nsecsElapsed() / 1e9;
}

double Mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

std::array<bool, 2> TAlternancia::Par()
{
    const bool nossoPrimeiro = FPares++ % 2 == 0;
    FAberta += nossoPrimeiro ? 'o' : 'b';
    return {nossoPrimeiro, !nossoPrimeiro};
}

void TAlternancia::Rodada(double razao)
{
    FPrimeiros.push_back(FAberta);
    FRazoes.push_back(razao);
    FAberta.clear();
}

void TAlternancia::Aquecimento()
{
    FAberta.clear();
}

void TAlternancia::Imprimir(const char* recuo) const
{
    std::vector<double> razoes = FRazoes;
    std::sort(razoes.begin(), razoes.end());
    std::printf("%srounds ours/baseline:", recuo);
    for (double r : razoes)
        std::printf(" %.2f", r);
    std::printf("\n");
    ImprimirEmOrdem(recuo);
}

void TAlternancia::ImprimirEmOrdem(const char* recuo) const
{
    const bool blocos =
        std::any_of(FPrimeiros.begin(), FPrimeiros.end(), [](const std::string& p) { return p.size() > 1; });
    if (blocos)
        std::printf("%srounds in order, side first in each block (o ours, b baseline):", recuo);
    else
        std::printf("%srounds in order, side first:", recuo);
    for (size_t i = 0; i < FRazoes.size(); ++i) {
        const std::string& p = FPrimeiros[i];
        std::printf("%s %.2f %s", i ? "," : "", FRazoes[i],
                    blocos ? p.c_str() : p == "o" ? "ours" : p == "b" ? "baseline" : "unknown");
    }
    std::printf("\n");
}

std::vector<int> TAlternancia::Rodizio(const std::vector<std::string>& nomes, bool aquecimento)
{
    const int n = int(nomes.size());
    const int primeiro = FPares++ % n;
    std::vector<int> ordem;
    for (int vez = 0; vez < n; ++vez)
        ordem.push_back((primeiro + vez) % n);
    if (!aquecimento)
        FPrimeiros.push_back(nomes[size_t(primeiro)]);
    return ordem;
}

void TAlternancia::ImprimirRodizio(const char* recuo) const
{
    std::printf("%srounds in order, side first:", recuo);
    for (size_t i = 0; i < FPrimeiros.size(); ++i)
        std::printf("%s %s", i ? "," : "", FPrimeiros[i].c_str());
    std::printf("\n");
}

void SemearPlataforma(plat::TDBConnection& nuvem, int pedidos, int itens)
{
    nuvem.ExecSQL("insert into ws_formas_pagamento (user_id, f_pagamento, codigo_orvalis) values (1, 'Cartão', 2)");
    nuvem.ExecSQL("insert into ws_itens (id, user_id, nome_item, codigo_orvalis, quantidade) values "
                  "(101, 1, 'Pizza', 1, 0), (102, 1, 'Refri', 2, 0), (103, 1, 'Lanche', 3, 0)");
    QStringList linhasPedidos, linhasItens;
    for (int i = 1; i <= pedidos; ++i) {
        linhasPedidos << QStringLiteral("(%1, 1, 'P%1', '2026-12-14 12:00:00', 'Cartão', 0, 'true', 5, 30, 35, "
                                        "'119%2', 10, 'São Paulo', 'SP', 'Sem cebola', 'Aberto', 0, '01310100', 0, "
                                        "'Rua A', 'Cliente %1')")
                             .arg(i)
                             .arg(10000000 + i);
        for (int k = 0; k < itens; ++k)
            linhasItens << QStringLiteral("(%1, %2, 1, 10, 'Não', 'Item')").arg(i).arg(101 + k);
    }
    nuvem.ExecSQL("insert into ws_pedidos (id, user_id, codigo_pedido, data, forma_pagamento, valor_troco, "
                  "opcao_delivery, valor_taxa, sub_total, total, telefone, unidade, cidade, uf, observacao, status, "
                  "enviado, cep, desconto, rua, nome) values " + linhasPedidos.join(u','));
    nuvem.ExecSQL("insert into ws_pedidos_itens (ID_WS_PEDIDOS, ID_PRODUTO, QTDE, VALOR, OBS, nome) values " +
                  linhasItens.join(u','));
}

}
