#pragma once
// An employee (table funcionario locally, funcionario_apps on the platform): name,
// login, the administrator flag and one flag per function of the shop's apps and of the
// restaurant module. Locally the seller row (vendedor) of the same employee code is
// left-joined in: the members marked "seller" are read from it with the employee and
// never written through it (an employee with two seller rows is read twice). On the
// platform they are the row's own columns.
// The password (Senha) is a secret: it never goes into JSON nor into the message of a
// failed write.

#include "vtEntidade.h"

#include <cstdint>

class TFuncionario : public vt::TvtEntidade {
    VT_ENTITY(TFuncionario)
public:
    int32_t Codfuncionario = 0;
    int32_t Codvendedor = 0; // seller
    int32_t Usuario_id = 0; // platform only
    QString Nome;
    QString Usuario;
    QString Senha;
    bool Administrador = false;
    bool App_cardapio = false;
    int32_t App_codmesa = 0;
    bool App_cliente = false;
    bool App_consultaproduto = false;
    bool App_solicitacaoproduto = false;
    bool App_coleta = false;
    bool App_rep = false;
    bool App_conferenciaentrada = false;
    bool App_pedido = false;
    bool App_pdv = false;
    bool App_ficha = false;
    bool App_mesa = false;
    bool App_entrega = false;
    bool App_balcao = false;
    bool App_ingresso = false;
    bool App_ativo = false;
    bool App_Exibir_Fp_Restrita = false;
    bool Ultilizarmultiplosprecostabelapreco = false; // seller
    double Valormaxdesconto = 0; // seller
    vt::TDateTime Updated_at;
    vt::TDateTime Created_at;
    int32_t Empresa_id = 0; // platform only
    int32_t CodCidade = 0; // local only
    bool Inativo = false; // seller; local only
    bool App_Receber = false;
    // Local only from here on, but for those marked.
    bool App_AlterarQuantidadeProduto = false;
    bool rest_rel_fechamento_listamesa = false;
    bool rest_rel_fechamento_listaentrega = false;
    bool rest_rel_fechamento_totalizadores = false;
    bool rest_rel_fechamento_totalizadoresporpagamento = false;
    bool rest_rel_fechamento_pagamentoportipo = false;
    bool rest_rel_fechamento_movimentocaixa = false;
    bool rest_rel_fechamento_comissao = false;
    bool rest_rel_fechamento_vendaporvendedor = false;
    bool rest_rel_fechamento_produtos = false;
    bool rest_rel_fechamento_cancelamentos = false;
    bool rest_rel_fechamento_produtocancelado = false;
    bool rest_rel_fechamento_pagamentodetalhado = false;
    bool Restaurantepermitircancelarmesasemseradm = false;
    bool rest_cancelamentoproduto = false;
    bool rest_cancelamentomesa = false;
    bool rest_cancelamentoentrega = false;
    bool rest_rel_fechamento = false;
    bool rest_rel_entrega = false;
    bool rest_rel_curvaabc = false;
    bool rest_rel_mensalista = false;
    bool rest_rel_produtos = false;
    bool rest_rel_ajusteformapagamento = false;
    int32_t rest_rel_fechamento_horas_maximo_intervalo = 0;
    bool rest_permitir_zerarcomissao = false;
    bool rest_rel_fechamento_comissaozerada = false;
    bool rest_rel_fechamento_descontoacrescimo = false;
    bool App_ValidaFicha_Ingresso = false; // also on the platform
    bool App_Producao = false;
    bool App_pagamentoavulso = false; // also on the platform
    bool App_Alterar_Produto_Bloqueado = false;
    double Saldo_dc = 0; // seller
    bool Entregador = false;
    bool App_alterar_foto_produto = false;
    bool Respvisor = false;
};
