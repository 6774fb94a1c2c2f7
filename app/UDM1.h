#pragma once
// The main data module: the second local connection ZConnection1 (the main
// window's own SQL), the platform connection DMConexaoNuvem, the login's REST
// client and the two settings queries. The queries of the order imports and
// of the catalogue export live beside their routines.
#include "DBComponents.h"
#include "RestClient.h"

class TDM1 {
public:
    TDM1();

    plat::TDBConnection ZConnection1;    // local database, provider "postgresql"
    plat::TDBConnection DMConexaoNuvem;  // platform database, provider "MySQL"

    plat::TRESTClient RESTClient1;
    plat::TRESTRequest RESTRequest1;

    plat::TDBQuery QConfiguracao;
    plat::TDBQuery QConfiguracao2;

    // The pending platform orders of the account; the main window's list.
    plat::TDBQuery QVerificar_ws_pedidos;

    // Order imports (statements held here so each is prepared once).
    plat::TDBQuery QEnviarEntrega;           // local
    plat::TDBQuery QEnviarPedido;            // local
    plat::TDBQuery QVerificaCidade;          // local
    plat::TDBQuery QVerificarCliente;        // local, cached
    plat::TDBQuery QInsereCliente;           // local
    plat::TDBQuery QInsereEntrega;           // local
    plat::TDBQuery QUltSequenciaDiariaEntregaBalcao;
    plat::TDBQuery QUltSequenciaDiariaEntrega;
    plat::TDBQuery QUltSequenciaDiariaBalcao;
    plat::TDBQuery QZerarSequenciaEntrega;
    plat::TDBQuery QZerarSequenciaBalcao;
    plat::TDBQuery TabEntrega;               // local, cached
    plat::TDBQuery QFormaPagamento;          // local
    plat::TDBQuery TabPagamento;             // local, cached
    plat::TDBQuery Qws_pedidos_itens;        // platform
    plat::TDBQuery QProdutoPorID;            // platform
    plat::TDBQuery Qws_adicionais_itens_pedidos;  // platform
    plat::TDBQuery QInsereProdutoEntrega;    // local
    plat::TDBQuery QVerificarQTDItensEntregaOrvalis;  // local
    plat::TDBQuery QVerificarQTDItensEntregaNuvem;    // platform
    plat::TDBQuery QPassarEntregaRetiradaParaZero;    // local
    plat::TDBQuery QAtualizarEnviadoPedido;  // platform
    plat::TDBQuery QVerificaFormaPagamento;  // local
    plat::TDBQuery QInserePedido;            // local
    plat::TDBQuery QInsereProdutoPedido;     // local
    plat::TDBQuery QCancelarEntregra;        // local

    // Catalogue export (local). The platform side is read and written by
    // table, see uEspelhoPlataforma.h.
    plat::TDBQuery QSetores;
    plat::TDBQuery QGrupos;
    plat::TDBQuery QProdutos;
    plat::TDBQuery QSemMovimentacao;       // products without purchase or sale in a window
    plat::TDBQuery QPromocoesAtivas;       // rows of active promotions, first per product
    plat::TDBQuery QCodigosTodos;          // every bar code, by product
    plat::TDBQuery QGravarUltimaExportacao;

    // The item check of the order imports.
    plat::TDBQuery QValidarItensNuvem;       // platform
    plat::TDBQuery QValidarProdutoLocal;     // local

    // The local connection handed to every controller; callers never own it.
    plat::TDBConnection& GetConn();
    // The local database is never the platform's own database.
    bool BancoUnificado() const { return false; }
};

extern TDM1* DM1;
