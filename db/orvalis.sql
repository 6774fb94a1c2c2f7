-- Local Orvalis database (PostgreSQL): the tables and columns this program
-- reads and writes. Loaded into a fresh database by scripts/dbs.sh and by the
-- test fixtures.
SET client_min_messages = warning;

-- Accent- and case-insensitive matching of names (cities, filters).
CREATE OR REPLACE FUNCTION remove_acento(text) RETURNS text AS $$
  SELECT translate($1,
    'áàãâäéèêëíìîïóòõôöúùûüçñýÿÁÀÃÂÄÉÈÊËÍÌÎÏÓÒÕÔÖÚÙÛÜÇÑÝ',
    'aaaaaeeeeiiiiooooouuuucnyyAAAAAEEEEIIIIOOOOOUUUUCNY')
$$ LANGUAGE sql IMMUTABLE;

CREATE TABLE configuracao (
  codconfiguracao serial PRIMARY KEY,
  empresa_id integer DEFAULT 0,
  delivery_tempoverificacao integer DEFAULT 60000,
  delivery_datahoraimportacaoexportacao timestamp,
  delivery_cargacompletagrupos boolean DEFAULT false,
  delivery_cargacompletaproduto boolean DEFAULT false,
  delivery_nomebanco varchar(50),
  versaobanco integer DEFAULT 0,
  delivery_tiporeserva varchar(20),  -- holds "PORCENTAGEM" (11 letters)
  delivery_qtdreserva double precision DEFAULT 0,
  delivery_user_id integer DEFAULT 0,
  delivery_tempoverificacaopedido integer DEFAULT 30000,
  delivery_usuario varchar(100),
  delivery_senha varchar(100),
  delivery_producao boolean DEFAULT false,
  delivery_diassemmovimentacaonaoenviar integer DEFAULT 0,
  sequenciaunificada boolean DEFAULT false,
  zerarsequenciadiaria boolean DEFAULT false,
  zerarsequenciadiariabalcao boolean DEFAULT false,
  pdvlogodanfe bytea,
  -- the settings record's own columns
  cancelamentotablet boolean DEFAULT false,
  calculacomissao boolean DEFAULT false,
  utilizarlocalizacaorestaurante boolean DEFAULT false,
  localizacaoobrigatoria boolean DEFAULT false,
  limitelocalizacao integer,
  utilizarentregatablet boolean DEFAULT false,
  perguntaenviaproducao boolean DEFAULT false,
  permitegarcomalterarmesa boolean DEFAULT false,
  taxaentrega double precision,
  tipomesa boolean DEFAULT false,
  informaqtdpessoasmesa boolean DEFAULT false,
  fechamentoautomaticobalcao boolean DEFAULT false,
  utilizarmultiplosprecospedidovenda boolean DEFAULT false,
  alteracaoprecobalcao boolean DEFAULT false,
  exibirestoquedispositivo boolean DEFAULT false,
  clienteporvendedor boolean DEFAULT false,
  alterarprecoprodutodispositivo boolean DEFAULT false,
  utilizarvalormaxdescontoporvendedorapppedido boolean DEFAULT false,
  ultilizarestoquenegativodispositovos boolean DEFAULT false,
  abremesarapida boolean DEFAULT false,
  restcancelarmesacomsenha boolean DEFAULT false,
  motivocancelamentoobrigatorio boolean DEFAULT false,
  contingenciaforcada boolean DEFAULT false,
  utilizarbaixaestoquerestaurante boolean DEFAULT false,
  utilizabaixaautomaticacomposicao boolean DEFAULT false,
  estoquenegativo boolean DEFAULT false,
  prodbaixardireto boolean DEFAULT false,
  pdvvisualizarimpressoes boolean DEFAULT false,
  pdvexibirdescontoacrescimoitem boolean DEFAULT false,
  pdvimprimiemumalinha boolean DEFAULT false,
  reduziricmsbasepiscofins boolean DEFAULT false,
  rel_danfcasasdecimais integer,
  venderreceitaproduto boolean DEFAULT false,
  comissaopedido double precision,
  imprimirguiacancelamento boolean DEFAULT false,
  permitirlancaritensmesaconta boolean DEFAULT false,
  mesafuncionario boolean DEFAULT false,
  gravarobspedidocomandamobile boolean DEFAULT false,
  imprimeguiatransfmesa boolean DEFAULT false,
  tefip boolean DEFAULT false,
  pdvrecargacelular boolean DEFAULT false,
  codigofreteautomatico varchar(255),
  informacoesadicionais varchar(255),
  informacoesfisco varchar(255),
  produtoagrupadotablet boolean DEFAULT false,
  exibircodalternativoa boolean DEFAULT false,
  exibircodalternativob boolean DEFAULT false,
  exibircodalternativoc boolean DEFAULT false,
  perquisarporreferencia boolean DEFAULT false,
  trocarcaractereespecialcodigobarra boolean DEFAULT false,
  inserelivrocaixapedidobalcao boolean DEFAULT false,
  baixarpedidoimportadolc boolean DEFAULT false,
  rel_largura integer,
  rel_margemtopo integer,
  rel_margemfundo integer,
  rel_margemesquerda integer,
  rel_margemdireita integer,
  rel_larguralogo integer,
  rel_algutalogo integer,
  utilizarcampo1 boolean DEFAULT false,
  utilizarcampo2 boolean DEFAULT false,
  nomecampo1 varchar(255),
  nomecampo2 varchar(255),
  pdvutilizadescontocodbarras boolean DEFAULT false,
  pdvcodbarrabalancapreco boolean DEFAULT false,
  pdvcodbarrabalancaseisdigitospreco boolean DEFAULT false
);

CREATE TABLE configuracao2 (
  codconfiguracao integer PRIMARY KEY,
  empresa_id integer DEFAULT 0,
  delivery_usar_restaurante boolean DEFAULT false,
  delivery_nao_atualizar_produtos boolean DEFAULT false,
  delivery_nao_atualizar_pedidos boolean DEFAULT false,
  identificacaoacrescimo varchar(10),
  aceitarpedidodeliveryrestauranteautomatico boolean DEFAULT false,
  zerasequenciadiariadeliveryerestaurante boolean DEFAULT false,
  importardositeesalvarcomofechada boolean DEFAULT false,
  importaremandamento boolean DEFAULT false,
  importaraberto boolean DEFAULT false,
  importarfinalizado boolean DEFAULT false,
  naoimprimirimportacaodelivery boolean DEFAULT false,
  apikeydashboard varchar(200),
  -- the settings record's own columns
  informarnomeaoabrirmesa boolean DEFAULT false,
  restaurantealteratotalmobile boolean DEFAULT false,
  rest_supsang_motivo_obrigatorio boolean DEFAULT false,
  permitirgarcomjuntarmesa boolean DEFAULT false,
  app_naosaidamesaaosalvaritens boolean DEFAULT false,
  appprodutocomfoto boolean DEFAULT false,
  localizacaoficha boolean DEFAULT false,
  ficasomenteqtdpositiva boolean DEFAULT false,
  apppedidoexibeoutrosest boolean DEFAULT false,
  appusapedidocontagem boolean DEFAULT false,
  appexibirenviarparast boolean DEFAULT false,
  appcoletorusaleitormanual boolean DEFAULT false,
  appcoletornaodigitarquantidadeaolercodigo boolean DEFAULT false,
  appalternativopesquisanumerica boolean DEFAULT false,
  app_pedido_nao_valida_preco_alterado boolean DEFAULT false,
  app_pedido_excluir_ao_cancelar boolean DEFAULT false,
  app_pedido_permite_excluir_nao_exportado boolean DEFAULT false,
  app_pedido_permite_liberar_para_importar_novamente boolean DEFAULT false,
  app_pedido_exibir_marca boolean DEFAULT false,
  app_pedido_produto_com_foto boolean DEFAULT false,
  app_pedido_exporta_fiscal boolean DEFAULT false,
  app_pedido_exibir_preco boolean DEFAULT false,
  app_pedido_exibir_preco_revenda boolean DEFAULT false,
  app_pedido_exibir_preco_pmc boolean DEFAULT false,
  app_pedido_formapagamento_inicio boolean DEFAULT false,
  app_pedido_exibircodalternativo_rel boolean DEFAULT false,
  app_pedido_exibir_bonificacao_item boolean DEFAULT false,
  app_exportarpedidoautomaticamente boolean DEFAULT false,
  app_usa_acrescimofp_pedido boolean DEFAULT false,
  app_pedido_naoexibircodigo_rel boolean DEFAULT false,
  app_ficha_iniciaselecionadoprimeirogrupo boolean DEFAULT false,
  app_pedido_sincronizaprodutoiniciopedido boolean DEFAULT false,
  app_pedido_validaquantidade boolean DEFAULT false,
  app_pedido_validaquantidade_antesdeexportarpedido boolean DEFAULT false,
  app_imprimir_qrcode_fichar boolean DEFAULT false,
  app_imprimir_qrcode_ingresso boolean DEFAULT false,
  app_pedidovenda_exibeobsitem_pdf boolean DEFAULT false,
  app_pedido_exibirparcelas_abertas_iniciopedido boolean DEFAULT false,
  app_pedido_usar_debito_credito boolean DEFAULT false,
  app_ingresso_solicitaobs boolean DEFAULT false,
  app_ingresso_filtrardata_ficha boolean DEFAULT false,
  app_ingresso_vender_umaunidade boolean DEFAULT false,
  app_senhaadm_erroimpressao boolean DEFAULT false,
  app_fotoproduto_ficha_ingresso boolean DEFAULT false,
  app_ficha_ingresso_descontoacrescimo_formapagamento boolean DEFAULT false,
  app_pagamento_preencher_valor_restante boolean DEFAULT false,
  pdvcodbalancaelgindt boolean DEFAULT false,
  pdvcodbalancaelgindtcodigo5 boolean DEFAULT false,
  app_inserir_item_direto boolean DEFAULT false,
  app_pagamento_direto boolean DEFAULT false,
  app_ficha_obsproduto boolean DEFAULT false,
  app_ficha_imprimir_producao boolean DEFAULT false,
  app_fechamento_exibir_recebimentos boolean DEFAULT false,
  app_fechamento_exibir_transacoes boolean DEFAULT false,
  app_fechamento_exibir_transacoes_canceladas boolean DEFAULT false,
  app_fechamento_exibir_totais_ficha boolean DEFAULT false,
  app_fechamento_exibir_totais_ingresso boolean DEFAULT false,
  app_fechamento_exibir_totais_mesa boolean DEFAULT false,
  app_fechamento_exibir_totais_pdv boolean DEFAULT false,
  app_fechamento_exibir_totais_pedido boolean DEFAULT false,
  app_fechamento_exibir_pagamento_avulso boolean DEFAULT false,
  app_fechamento_exibir_produtos boolean DEFAULT false,
  casasdecimaisquantidadeapp integer,
  app_codmodeloserie_nfe integer,
  app_codcaixa integer,
  app_codcliente_padrao integer,
  app_autoatendimento_minutos_inatividade integer,
  app_autoatendimento_segundos_retorno_idle integer,
  app_horas_validade_ficha integer,
  app_pedido_diasbloquear_parcelasvencidas integer,
  app_solicita_troca_bobina_apos_cm integer,
  tef_codigoloja varchar(255),
  tef_ip varchar(255),
  app_autoatendimento_scan_img_carrossel varchar(255),
  app_autoatendimento_touch_img_carrossel varchar(255),
  app_autoatendimento_comanda_img_carrossel varchar(255),
  app_msitef_logico varchar(255),
  app_msitef_cnpj_lojista varchar(255),
  app_valorminimopedido double precision,
  app_codformapagamento_destaquedesconto_addprodutopedido integer,
  integracao_etapa_em_rota boolean DEFAULT false,
  integracao_solicitar_entregador boolean DEFAULT false,
  integracao_desconto_como_pagamento boolean DEFAULT false,
  integracao_impressao_local_integrador boolean DEFAULT false,
  integracao_impressao_local_painel boolean DEFAULT false,
  appexibirapenasmesapesquisada boolean DEFAULT false,
  app_habilita_cancelar_mesa boolean DEFAULT false,
  baixarestoquepedidovenda boolean DEFAULT false,
  exibiralertapromocaoporquantidade boolean DEFAULT false,
  pdvqrcodetefnatela boolean DEFAULT false,
  conferenciapdv boolean DEFAULT false,
  naoimprimircomprovantetef boolean DEFAULT false,
  pdvconfirmaimpressaotef boolean DEFAULT false,
  perguntarimprimircomprovantetef boolean DEFAULT false,
  pdvguiaretirada boolean DEFAULT false,
  app_restaurante_nomeaberturamesa boolean DEFAULT false,
  fecharsemprecomopedido boolean DEFAULT false,
  app_informartelefoneclienteaberturamesa boolean DEFAULT false,
  app_perguntaretiquetafundopreto boolean DEFAULT false,
  app_cardapiodigital_obrigarnomecliente boolean DEFAULT false,
  aa_solicitar_cpf_iniciovenda boolean DEFAULT false,
  aa_solicitar_telefone_iniciovenda boolean DEFAULT false,
  aa_tirar_foto_iniciovenda boolean DEFAULT false,
  capturavideo_habilitado boolean DEFAULT false,
  cashback_mesa boolean DEFAULT false,
  cashback_entrega boolean DEFAULT false,
  cashback_balcao boolean DEFAULT false,
  cashback_pdv boolean DEFAULT false,
  cashback_pedido boolean DEFAULT false,
  naoimportaracrescimoentrega boolean DEFAULT false,
  rest_quebrarlinhaobsitens boolean DEFAULT false,
  pdv_alerta_tela_cheia boolean DEFAULT false,
  ativaregrasreforma boolean DEFAULT false,
  app_pdv_iniciargrupoaberto boolean DEFAULT false,
  app_pdv_importarcomanda boolean DEFAULT false,
  tefsmartpos boolean DEFAULT false,
  app_mesa_conta_naoexibir_obsitem boolean DEFAULT false,
  app_mesa_pagamento_solicitarpagando boolean DEFAULT false,
  importaritempossuieentrada boolean DEFAULT false,
  atualizartotalpagamentoportotalprodutos boolean DEFAULT false,
  segundosexportarimportarapi integer,
  codcaixaintegracao integer,
  integracao_painel_refresh_seg integer,
  integracao_codforma_desconto integer,
  pdvtamanhofonteprodutocupom integer,
  integracao_online integer,
  integracao_credito integer,
  integracao_debito integer,
  integracao_dinheiro integer,
  integracao_refeicao integer,
  integracao_alimentacao integer,
  integracao_giftcard integer,
  integracao_carteiradigital integer,
  integracao_pix integer,
  integracao_outros integer,
  app_minutosdestacarmesaultimopedido integer,
  app_cardapiodigital_segundosretornoidle integer,
  app_cardapiodigital_minutosinatividade integer,
  aa_segundos_foto_iniciovenda integer,
  cashbackvalidade integer,
  caminhocopiaxmlnfce varchar(255),
  pdv_email_enviarao_finalizarvenda varchar(255),
  mp_token varchar(255),
  mp_user_id varchar(255),
  mp_external_id varchar(255),
  mp_loja varchar(255),
  guiaproducaopdv varchar(255),
  app_pastaimagens varchar(255),
  app_terminal_img_aguardando_pdv varchar(255),
  app_terminal_img_aguardando_pos varchar(255),
  app_terminal_img_pagamento_iniciado varchar(255),
  app_cardapiodigital_img_carrossel varchar(255),
  aa_audiopersonalizado_iniciar varchar(255),
  app_terminal_img_aguardadno_pdv varchar(255),
  entrega_impressora_promissoria varchar(255),
  ultimaexportacaoimportacaoapi timestamp,
  cashbackporcentagemmaxima double precision,
  app_ps_dinheiro integer,
  app_ps_credito integer,
  app_ps_debito integer,
  app_ps_pix integer,
  app_logo_relatorio bytea
);

CREATE TABLE cidade (
  codcidade serial PRIMARY KEY,
  nomecidade varchar(60) NOT NULL,
  uf char(2) NOT NULL
);

CREATE TABLE cliente (
  codcliente serial PRIMARY KEY,
  razaosocialnome varchar(65),
  cep varchar(9),
  logradouro varchar(41),
  numero varchar(20),
  complemento varchar(40),
  bairro varchar(41),
  telefone varchar(14),
  email varchar(40),
  codcidade integer,
  observacao text,
  datacadastro timestamp
);
CREATE INDEX cliente_telefone ON cliente (telefone);

CREATE TABLE formapagamento (
  codformapagamento serial PRIMARY KEY,
  descricao varchar(50),
  restlivrocaixa boolean DEFAULT false,
  codplanodecontascaixa integer DEFAULT 0
);

CREATE TABLE setor (
  codsetor serial PRIMARY KEY,
  setor varchar(41)
);

CREATE TABLE grupo (
  codgrupo serial PRIMARY KEY,
  codsetor integer,
  nomegrupo varchar(40),
  naoenviardelivery boolean DEFAULT false,
  observacao varchar(200),
  dias_semana varchar(255)
);

CREATE TABLE produto (
  codproduto serial PRIMARY KEY,
  codgrupo integer,
  descricao varchar(50),
  preco double precision DEFAULT 0,
  promocao boolean DEFAULT false,
  inativo boolean DEFAULT false,
  quantidade double precision DEFAULT 0,
  aplicacao varchar(255),
  naoenviardelivery boolean DEFAULT false,
  classe varchar(30),
  qtddelivery double precision DEFAULT 0,
  observacaofixa varchar(255),
  qtdminimacompra double precision DEFAULT 0,
  qtdacrescimocompra double precision DEFAULT 0,
  qtdmaximacompra double precision DEFAULT 0,
  unidademedida varchar(10),
  dias_semana varchar(255),
  tipo varchar(20),
  registraritenscompostoindividualmente boolean DEFAULT false,
  codproduto_fachada integer,
  nomeimagemapi varchar(255),
  qtdficha integer,
  app_imprimir_producao_ficha boolean DEFAULT false
);

CREATE TABLE codigobarra (
  codcodigobarra serial PRIMARY KEY,
  codproduto integer NOT NULL,
  codigobarra varchar(14)
);
CREATE INDEX codigobarra_produto ON codigobarra (codproduto);

CREATE TABLE promocao (
  codpromocao serial PRIMARY KEY,
  descricao varchar(60),
  status boolean DEFAULT true
);

CREATE TABLE promocaoproduto (
  codpromocaoproduto serial PRIMARY KEY,
  codpromocao integer NOT NULL,
  codproduto integer NOT NULL,
  precopromocao double precision DEFAULT 0,
  precoantigo double precision DEFAULT 0
);

CREATE TABLE compra (
  codcompra serial PRIMARY KEY,
  dataentrada timestamp
);

CREATE TABLE produtocompra (
  codprodutocompra serial PRIMARY KEY,
  codcompra integer NOT NULL,
  codproduto integer NOT NULL
);
CREATE INDEX produtocompra_produto ON produtocompra (codproduto);

CREATE TABLE venda (
  codvenda serial PRIMARY KEY,
  datasaida timestamp
);

CREATE TABLE produtovenda (
  codprodutovenda serial PRIMARY KEY,
  codvenda integer NOT NULL,
  codproduto integer NOT NULL
);
CREATE INDEX produtovenda_produto ON produtovenda (codproduto);

CREATE TABLE entrega (
  codentrega serial PRIMARY KEY,
  codcliente integer,
  codcaixa integer,
  codmovimentoacumulado integer,
  codmovimentoapp integer,
  codpedidoapp integer,
  uuid varchar(36),
  motivocancelamento varchar(255),
  sequencia integer,
  sequenciadiariabalcao integer,
  sequenciadiariaentrega integer,
  datahorafechamento timestamp,
  datahorasolicitacao timestamp,
  ficha boolean DEFAULT false,
  fichaapp boolean DEFAULT false,
  ingressoapp boolean DEFAULT false,
  imei varchar(200),
  observacoes varchar(500),
  status varchar(20),
  etapa varchar(20),
  datahoraetapa timestamp,
  codintegracao integer,
  taxaentrega numeric(15,4) DEFAULT 0,
  taxatotalgeral numeric(15,4) DEFAULT 0,
  tipo varchar(15),
  totalprodutos numeric(15,4) DEFAULT 0,
  troco numeric(15,4) DEFAULT 0,
  codfuncionario integer,
  acrescimoentrega numeric(15,4) DEFAULT 0,
  descontoentrega numeric(15,4) DEFAULT 0,
  codvenda integer,
  datautilizacao date,
  codcupomdesconto integer,
  valorcupomdesconto numeric(15,4) DEFAULT 0,
  codpolling integer,
  codfuncionarioentrega integer,
  formapagamento varchar(50),
  pgto varchar(50),
  pagamentoemdinheiro numeric(15,4) DEFAULT 0,
  desconto numeric(15,4) DEFAULT 0,
  acrescimo numeric(15,4) DEFAULT 0,
  codigopedidotarunedelivery integer
);
CREATE INDEX entrega_pedido_site ON entrega (codigopedidotarunedelivery);

CREATE TABLE pagamentoparcial (
  codpagamentoparcial serial PRIMARY KEY,
  codpedido integer DEFAULT 0,
  codformapagamento integer,
  valorpago numeric(15,4) DEFAULT 0,
  nomepagador varchar(15),
  descformapgto varchar(50),
  horapagamento time,
  troco numeric(15,4) DEFAULT 0,
  codentrega integer,
  datahorainsercao timestamp,
  cancelado boolean DEFAULT false,
  codmovimentoacumulado integer,
  codcaixa integer,
  imei varchar(200),
  codapp integer,
  uuid varchar(36),
  codmovimentoapp integer,
  sequencia integer,
  pay_cnpj varchar(20),
  pay_bandeira varchar(40),
  pay_cartao varchar(40),
  pay_operacao varchar(40),
  pay_valor varchar(20),
  pay_tipo varchar(20),
  pay_data varchar(20),
  pay_hora varchar(20),
  pay_nsu varchar(40)
);
CREATE INDEX pagamentoparcial_entrega ON pagamentoparcial (codentrega);

CREATE TABLE produtoentrega (
  sequencia serial PRIMARY KEY,
  codentrega integer NOT NULL,
  codproduto integer NOT NULL,
  codapp integer,
  imei varchar(200),
  impressao varchar(1),
  observacoes varchar(5000),
  quantidade numeric(15,3) DEFAULT 0,
  sequenciaacrescimo integer DEFAULT 0,
  sequenciaapp integer,
  valortotal numeric(15,4) DEFAULT 0,
  valorunitario numeric(15,4) DEFAULT 0,
  codpedidoapp integer,
  uuid varchar(36),
  cancelado boolean DEFAULT false,
  datahorainsercao timestamp,
  baixouestoque boolean DEFAULT false,
  codproducao integer,
  quantidadeproduto numeric(15,4) DEFAULT 0,
  codbaixar integer,
  voltouestoque boolean DEFAULT false,
  datahora_validade timestamp,
  seq_principal_adicional integer,
  codprodutogrupoadicionais integer,
  evento_local varchar(80),
  evento_horario varchar(20),
  evento_setor varchar(60)
);
CREATE INDEX produtoentrega_entrega ON produtoentrega (codentrega);

CREATE TABLE pedidovenda (
  codpedidovenda serial PRIMARY KEY,
  codcliente integer,
  codcidade integer,
  codigopedidotarunedelivery integer,
  codformapagamento integer,
  datapedido date,
  desconto numeric(15,4) DEFAULT 0,
  valorfrete numeric(15,4) DEFAULT 0,
  acrescimo numeric(15,4) DEFAULT 0,
  observacao text,
  valortotalpedido numeric(15,4) DEFAULT 0,
  valortotalprodutos numeric(15,4) DEFAULT 0,
  tipo varchar(1),
  status varchar(1),
  clientecadastrado varchar(1),
  valortroco numeric(15,4) DEFAULT 0,
  datahorapedidovenda timestamp,
  codvendedor integer,
  dataentrega date
);
CREATE INDEX pedidovenda_pedido_site ON pedidovenda (codigopedidotarunedelivery);

CREATE TABLE produtopedidovenda (
  codprodutopedidovenda serial PRIMARY KEY,
  codproduto integer NOT NULL,
  codpedidovenda integer NOT NULL,
  quantidade numeric(15,3) DEFAULT 0,
  valorunitario numeric(15,4) DEFAULT 0,
  valortotal numeric(15,4) DEFAULT 0,
  observacaoitem text
);
CREATE INDEX produtopedidovenda_pedido ON produtopedidovenda (codpedidovenda);

-- The options chosen with an order's items, out of their option groups.
CREATE TABLE opcoesitens (
  codopcoesitens serial PRIMARY KEY,
  codgrupoopcoes integer,
  descricao varchar(100),
  posicao integer,
  created_at timestamp,
  updated_at timestamp
);

-- The order imports look customers up by their telephone's digits.
CREATE INDEX cliente_telefone_digitos
  ON cliente ((REPLACE(REPLACE(REPLACE(telefone,'(',''),')',''),'-','')));

-- The IBPT tax table, read by NCM code for the approximate tax of a value.
CREATE TABLE ibpt (
  ncm varchar(10),
  codibpt integer,
  aliqnacional numeric(7,2)
);
CREATE INDEX ibpt_ncm ON ibpt (ncm);

-- ================================================================ stock
-- Product balances and kinds, origin links and recipes, fiscal operation codes.
-- The product columns are added only where an earlier block has not.
ALTER TABLE produto
  ADD COLUMN IF NOT EXISTS permitivendernegativo boolean DEFAULT false,
  ADD COLUMN IF NOT EXISTS custodecompra double precision DEFAULT 0,
  ADD COLUMN IF NOT EXISTS custoreal double precision DEFAULT 0;

-- A final product tied to an origin product: its link ("Produto Baixar",
-- "Acréscimo") or one line of its recipe ("Composto").
CREATE TABLE produtoorigemfinal (
  id serial PRIMARY KEY,
  codprodutoorigem integer,
  codprodutofinal integer,
  quantidade double precision DEFAULT 0,
  tipo varchar(10),
  registraritem boolean DEFAULT false,
  descontarpreco boolean DEFAULT false,
  precoreceita double precision DEFAULT 0,
  percentualpreco double precision DEFAULT 0
);
CREATE INDEX produtoorigemfinal_final ON produtoorigemfinal (codprodutofinal);

CREATE TABLE cfop (
  codcfop serial PRIMARY KEY,
  codigo integer,
  nomecfop varchar(80),
  codplanoconta integer,
  devolucao boolean DEFAULT false,
  tipopreco varchar(1),
  naoalteraestoque boolean DEFAULT false,
  transferencia boolean DEFAULT false,
  eh_venda boolean DEFAULT false,
  eh_compra boolean DEFAULT false,
  eh_gerencial boolean DEFAULT false,
  eh_entrada boolean DEFAULT false,
  eh_saida boolean DEFAULT false
);
-- ================================================================ end of stock

-- ==== Records: deliveries, payment rows, customers, issuing company (begin) ====

-- Employees, as far as the delivery's joins read them (who took it, who carries it).
CREATE TABLE funcionario (
  codfuncionario serial PRIMARY KEY,
  nome varchar(41)
);

-- The customers' delivery routes.
CREATE TABLE rota (
  codrota serial PRIMARY KEY,
  nomerota varchar(60)
);

ALTER TABLE cidade
  ADD COLUMN codigomunicipio integer,
  ADD COLUMN regiao varchar(50);

ALTER TABLE cliente
  ADD COLUMN codvendedor integer,
  ADD COLUMN nomefantasia varchar(41),
  ADD COLUMN contato varchar(30),
  ADD COLUMN fax varchar(14),
  ADD COLUMN celular varchar(14),
  ADD COLUMN inscricaoestadualrg varchar(20),
  ADD COLUMN inscricaomunicipal varchar(10),
  ADD COLUMN rt_indfinal varchar(40),
  ADD COLUMN rt_tpentegov varchar(40),
  ADD COLUMN cnpjcpf varchar(18),
  ADD COLUMN tipopreco varchar(15),
  ADD COLUMN exibirnodispositivo boolean DEFAULT false,
  ADD COLUMN inativo boolean DEFAULT false,
  ADD COLUMN acrescimoindividual double precision DEFAULT 0,
  ADD COLUMN pedidocomst boolean DEFAULT false,
  ADD COLUMN created_at timestamp,
  ADD COLUMN updated_at timestamp,
  ADD COLUMN idapp integer,
  ADD COLUMN imei varchar(200),
  ADD COLUMN codigooriginal integer,
  ADD COLUMN tipoassinante varchar(30),
  ADD COLUMN codtabelapreco integer,
  ADD COLUMN codrota integer,
  ADD COLUMN anotaai_id text,
  ADD COLUMN pontoreferencia varchar(41),
  ADD COLUMN anotaai_phone text,
  ADD COLUMN dataalvara date,
  ADD COLUMN entrega_cnpjcpf varchar(14),
  ADD COLUMN entrega_xnome varchar(60),
  ADD COLUMN entrega_logradouro varchar(60),
  ADD COLUMN entrega_numero varchar(60),
  ADD COLUMN entrega_complemento varchar(60),
  ADD COLUMN entrega_bairro varchar(60),
  ADD COLUMN entrega_codcidade integer,
  ADD COLUMN entrega_cep varchar(8),
  ADD COLUMN entrega_telefone varchar(14),
  ADD COLUMN entrega_email varchar(60),
  ADD COLUMN entrega_ie varchar(14);

-- The customers' names and addresses as the deliveries show them.
CREATE VIEW venderecocliente AS
  SELECT codcliente, razaosocialnome,
         concat_ws(', ', nullif(logradouro, ''), nullif(numero, ''), nullif(complemento, ''),
                   nullif(bairro, '')) AS endereco
  FROM cliente;

ALTER TABLE pagamentoparcial
  ADD COLUMN pay_aid text,
  ADD COLUMN pay_ns text,
  ADD COLUMN pay_parcelas text,
  ADD COLUMN pay_tipo_operacao text,
  ADD COLUMN vantrelpay_tipo varchar(20),
  ADD COLUMN pix_psp varchar(150),
  ADD COLUMN pix_chave varchar(150),
  ADD COLUMN pix_pagador varchar(150),
  ADD COLUMN pix_pagador_documento varchar(30),
  ADD COLUMN pix_endtoendid varchar(150),
  ADD COLUMN pix_txid varchar(150),
  ADD COLUMN sequenciaapp integer,
  ADD COLUMN pay_atk text,
  ADD COLUMN codrespostatef integer,
  ADD COLUMN tef boolean DEFAULT false,
  ADD COLUMN vinculado boolean DEFAULT false,
  ADD COLUMN pay_documentovinculado text,
  ADD COLUMN respostasipag text,
  ADD COLUMN canceladopos boolean DEFAULT false,
  ADD COLUMN canceladopos_data timestamp,
  ADD COLUMN arqbackup text,
  ADD COLUMN codtransacaopagamento integer,
  ADD COLUMN desconto numeric(15,4) DEFAULT 0,
  ADD COLUMN acrescimo numeric(15,4) DEFAULT 0;
CREATE INDEX pagamentoparcial_pedido ON pagamentoparcial (codpedido);
-- The card terminal's answers come as texts of no fixed length.
ALTER TABLE pagamentoparcial
  ALTER COLUMN pay_cnpj TYPE text,
  ALTER COLUMN pay_bandeira TYPE text,
  ALTER COLUMN pay_cartao TYPE text,
  ALTER COLUMN pay_operacao TYPE text,
  ALTER COLUMN pay_valor TYPE text,
  ALTER COLUMN pay_tipo TYPE text,
  ALTER COLUMN pay_data TYPE text,
  ALTER COLUMN pay_hora TYPE text,
  ALTER COLUMN pay_nsu TYPE text;

-- The shop's own company, read only.
CREATE TABLE emitente (
  codemitente serial PRIMARY KEY,
  razaosocial varchar(60),
  nomefantasia varchar(41),
  cnpjcpf varchar(18),
  app_rep boolean DEFAULT false,
  app_pix boolean DEFAULT false,
  app_pedido boolean DEFAULT false,
  app_restaurante boolean DEFAULT false,
  app_cliente boolean DEFAULT false,
  app_consultaproduto boolean DEFAULT false,
  app_solicitacaoproduto boolean DEFAULT false,
  app_coleta boolean DEFAULT false,
  app_conferenciaentrada boolean DEFAULT false,
  app_pdv boolean DEFAULT false,
  app_ficha boolean DEFAULT false,
  app_ingresso boolean DEFAULT false,
  telefone varchar(14),
  email varchar(50),
  app_receber boolean DEFAULT false,
  codcidade integer,
  cep varchar(9),
  app_exporta_contasareceber boolean DEFAULT false
);

-- ==== Records: deliveries, payment rows, customers, issuing company (end) ====

-- ================================================================ dashboard movements
-- The outbox of the dashboard: one header per movement (a delivery, table order
-- or sale) with its send state and the JSON that is posted, and its product lines
-- and payments. Children are replaced whole when a movement is saved again.
CREATE SEQUENCE dashboard_movimento_id_seq;
CREATE TABLE dashboard_movimento (
  id integer PRIMARY KEY DEFAULT nextval('dashboard_movimento_id_seq'),
  chave_integracao varchar(255),
  origem varchar(60),
  operacao varchar(60),
  tipo varchar(60),
  status_movimento varchar(60),
  cnpj_emitente varchar(18),
  imei varchar(255),
  cod_movimento_app integer,
  cod_movimento_acumulado integer,
  cod_caixa integer,
  ecf varchar(20),
  cod_funcionario integer,
  funcionario varchar(255),
  cod_cliente integer,
  cliente varchar(255),
  cod_movimento_local varchar(120),
  cod_movimento_servidor varchar(120),
  cod_venda integer,
  cod_mesa integer,
  cod_pedido integer,
  sequencia integer,
  data_abertura timestamp,
  data_fechamento timestamp,
  data_cancelamento timestamp,
  data_snapshot timestamp,
  total_produtos double precision,
  taxa_entrega double precision,
  acrescimo double precision,
  desconto double precision,
  total_geral double precision,
  troco double precision,
  cancelado boolean,
  fechado boolean,
  observacoes text,
  extras text,
  status_fila varchar(20) DEFAULT 'PENDENTE',
  tentativas integer DEFAULT 0,
  ultima_tentativa_em timestamp,
  proxima_tentativa_em timestamp,
  enviado_em timestamp,
  ultimo_erro text,
  payload_json text,
  created_at timestamp,
  updated_at timestamp
);
ALTER SEQUENCE dashboard_movimento_id_seq OWNED BY dashboard_movimento.id;
CREATE INDEX dashboard_movimento_chave ON dashboard_movimento (chave_integracao);
CREATE INDEX dashboard_movimento_origem ON dashboard_movimento (origem, cnpj_emitente);
CREATE INDEX dashboard_movimento_fila ON dashboard_movimento (status_fila, proxima_tentativa_em);

CREATE SEQUENCE dashboard_movimento_item_id_seq;
CREATE TABLE dashboard_movimento_item (
  id integer PRIMARY KEY DEFAULT nextval('dashboard_movimento_item_id_seq'),
  dashboard_movimento_id integer REFERENCES dashboard_movimento (id),
  sequencia integer,
  cod_produto integer,
  cod_grupo integer,
  grupo varchar(120),
  descricao varchar(255),
  quantidade double precision,
  valor_unitario double precision,
  valor_total double precision,
  desconto double precision,
  acrescimo double precision,
  observacao text,
  situacao varchar(60),
  cancelado boolean,
  cod_funcionario integer,
  funcionario varchar(255),
  imei varchar(255),
  unidade varchar(20),
  extras text,
  created_at timestamp,
  updated_at timestamp
);
ALTER SEQUENCE dashboard_movimento_item_id_seq OWNED BY dashboard_movimento_item.id;
CREATE INDEX dashboard_movimento_item_movimento ON dashboard_movimento_item (dashboard_movimento_id);

CREATE SEQUENCE dashboard_movimento_pgto_id_seq;
CREATE TABLE dashboard_movimento_pgto (
  id integer PRIMARY KEY DEFAULT nextval('dashboard_movimento_pgto_id_seq'),
  dashboard_movimento_id integer REFERENCES dashboard_movimento (id),
  sequencia integer,
  cod_forma_pagamento integer,
  descricao_forma_pagamento varchar(255),
  valor_pago double precision,
  troco double precision,
  data_pagamento timestamp,
  cancelado boolean,
  cod_funcionario integer,
  funcionario varchar(255),
  imei varchar(255),
  nome_pagador varchar(255),
  nsu varchar(120),
  bandeira varchar(120),
  tipo_operacao varchar(120),
  documento_vinculado varchar(255),
  tef boolean,
  numero_parcela integer,
  data_vencimento timestamp,
  extras text,
  created_at timestamp,
  updated_at timestamp
);
ALTER SEQUENCE dashboard_movimento_pgto_id_seq OWNED BY dashboard_movimento_pgto.id;
CREATE INDEX dashboard_movimento_pgto_movimento ON dashboard_movimento_pgto (dashboard_movimento_id);
-- ================================================================ end of dashboard movements

-- ==== Registry: employees, cash registers, NFC-e, openings, devices (begin) ====
-- The employee's whole row. The seller row (vendedor) lends the employee its
-- code, prices, discount ceiling, balance and inactive flag through a join on
-- codfuncionario; the employee record never writes them.
ALTER TABLE funcionario
  ADD COLUMN IF NOT EXISTS usuario varchar(20),
  ADD COLUMN IF NOT EXISTS senha varchar(20),
  ADD COLUMN IF NOT EXISTS administrador boolean DEFAULT false,
  ADD COLUMN IF NOT EXISTS app_cardapio boolean DEFAULT false,
  ADD COLUMN IF NOT EXISTS app_codmesa integer,
  ADD COLUMN IF NOT EXISTS app_cliente boolean DEFAULT false,
  ADD COLUMN IF NOT EXISTS app_consultaproduto boolean DEFAULT false,
  ADD COLUMN IF NOT EXISTS app_solicitacaoproduto boolean DEFAULT false,
  ADD COLUMN IF NOT EXISTS app_coleta boolean DEFAULT false,
  ADD COLUMN IF NOT EXISTS app_rep boolean DEFAULT false,
  ADD COLUMN IF NOT EXISTS app_conferenciaentrada boolean DEFAULT false,
  ADD COLUMN IF NOT EXISTS app_pedido boolean DEFAULT false,
  ADD COLUMN IF NOT EXISTS app_pdv boolean DEFAULT false,
  ADD COLUMN IF NOT EXISTS app_ficha boolean DEFAULT false,
  ADD COLUMN IF NOT EXISTS app_mesa boolean DEFAULT false,
  ADD COLUMN IF NOT EXISTS app_entrega boolean DEFAULT false,
  ADD COLUMN IF NOT EXISTS app_balcao boolean DEFAULT false,
  ADD COLUMN IF NOT EXISTS app_ingresso boolean DEFAULT false,
  ADD COLUMN IF NOT EXISTS app_ativo boolean DEFAULT false,
  ADD COLUMN IF NOT EXISTS app_exibir_fp_restrita boolean DEFAULT false,
  ADD COLUMN IF NOT EXISTS updated_at timestamp,
  ADD COLUMN IF NOT EXISTS created_at timestamp,
  ADD COLUMN IF NOT EXISTS codcidade integer,
  ADD COLUMN IF NOT EXISTS app_receber boolean DEFAULT false,
  ADD COLUMN IF NOT EXISTS app_alterarquantidadeproduto boolean DEFAULT false,
  ADD COLUMN IF NOT EXISTS rest_rel_fechamento_listamesa boolean DEFAULT false,
  ADD COLUMN IF NOT EXISTS rest_rel_fechamento_listaentrega boolean DEFAULT false,
  ADD COLUMN IF NOT EXISTS rest_rel_fechamento_totalizadores boolean DEFAULT false,
  ADD COLUMN IF NOT EXISTS rest_rel_fechamento_totalizadoresporpagamento boolean DEFAULT false,
  ADD COLUMN IF NOT EXISTS rest_rel_fechamento_pagamentoportipo boolean DEFAULT false,
  ADD COLUMN IF NOT EXISTS rest_rel_fechamento_movimentocaixa boolean DEFAULT false,
  ADD COLUMN IF NOT EXISTS rest_rel_fechamento_comissao boolean DEFAULT false,
  ADD COLUMN IF NOT EXISTS rest_rel_fechamento_vendaporvendedor boolean DEFAULT false,
  ADD COLUMN IF NOT EXISTS rest_rel_fechamento_produtos boolean DEFAULT false,
  ADD COLUMN IF NOT EXISTS rest_rel_fechamento_cancelamentos boolean DEFAULT false,
  ADD COLUMN IF NOT EXISTS rest_rel_fechamento_produtocancelado boolean DEFAULT false,
  ADD COLUMN IF NOT EXISTS rest_rel_fechamento_pagamentodetalhado boolean DEFAULT false,
  ADD COLUMN IF NOT EXISTS restaurantepermitircancelarmesasemseradm boolean DEFAULT false,
  ADD COLUMN IF NOT EXISTS rest_cancelamentoproduto boolean DEFAULT false,
  ADD COLUMN IF NOT EXISTS rest_cancelamentomesa boolean DEFAULT false,
  ADD COLUMN IF NOT EXISTS rest_cancelamentoentrega boolean DEFAULT false,
  ADD COLUMN IF NOT EXISTS rest_rel_fechamento boolean DEFAULT false,
  ADD COLUMN IF NOT EXISTS rest_rel_entrega boolean DEFAULT false,
  ADD COLUMN IF NOT EXISTS rest_rel_curvaabc boolean DEFAULT false,
  ADD COLUMN IF NOT EXISTS rest_rel_mensalista boolean DEFAULT false,
  ADD COLUMN IF NOT EXISTS rest_rel_produtos boolean DEFAULT false,
  ADD COLUMN IF NOT EXISTS rest_rel_ajusteformapagamento boolean DEFAULT false,
  ADD COLUMN IF NOT EXISTS rest_rel_fechamento_horas_maximo_intervalo integer,
  ADD COLUMN IF NOT EXISTS rest_permitir_zerarcomissao boolean DEFAULT false,
  ADD COLUMN IF NOT EXISTS rest_rel_fechamento_comissaozerada boolean DEFAULT false,
  ADD COLUMN IF NOT EXISTS rest_rel_fechamento_descontoacrescimo boolean DEFAULT false,
  ADD COLUMN IF NOT EXISTS app_validaficha_ingresso boolean DEFAULT false,
  ADD COLUMN IF NOT EXISTS app_producao boolean DEFAULT false,
  ADD COLUMN IF NOT EXISTS app_pagamentoavulso boolean DEFAULT false,
  ADD COLUMN IF NOT EXISTS app_alterar_produto_bloqueado boolean DEFAULT false,
  ADD COLUMN IF NOT EXISTS entregador boolean DEFAULT false,
  ADD COLUMN IF NOT EXISTS app_alterar_foto_produto boolean DEFAULT false,
  ADD COLUMN IF NOT EXISTS respvisor boolean DEFAULT false;

-- The sellers, as far as the employee's join reads them.
CREATE TABLE IF NOT EXISTS vendedor (
  codvendedor serial PRIMARY KEY
);
ALTER TABLE vendedor
  ADD COLUMN IF NOT EXISTS codfuncionario integer,
  ADD COLUMN IF NOT EXISTS ultilizarmultiplosprecostabelapreco boolean DEFAULT false,
  ADD COLUMN IF NOT EXISTS valormaxdesconto numeric(10,2) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS saldo_dc double precision DEFAULT 0,
  ADD COLUMN IF NOT EXISTS inativo boolean DEFAULT false;

-- The cash registers (point-of-sale terminals). Read only, by codcaixa; the
-- record declares no key, so nothing here makes one unique either.
CREATE TABLE caixa (
  codcaixa integer,
  emcontigencia boolean DEFAULT false,
  datahoraentradacontigencia timestamp,
  qtdemcontigencia integer,
  atualizarcontigencia boolean DEFAULT false,
  codmodeloserie integer,
  codvenda varchar(15),
  status varchar(50),
  numerocaixa varchar(4),
  codmovimentoacumulado integer,
  codfuncionarioaberturadia integer,
  pdvcomandatouch boolean DEFAULT false,
  portapinpad text,
  sequenciadiaria integer,
  mp_ativo boolean DEFAULT false,
  mp_caixa text,
  mp_qrcode text,
  autoatendimento boolean DEFAULT false,
  operadoraberto boolean DEFAULT false,
  datadiaaberto timestamp,
  controlacaixa boolean DEFAULT false,
  restaurante boolean DEFAULT false
);
CREATE INDEX caixa_codcaixa ON caixa (codcaixa);

-- The NFC-e of a sale: its key, protocol, status and contingency data. Read only.
CREATE TABLE nfce (
  codnfce serial PRIMARY KEY,
  codvenda integer,
  nprot varchar(20),
  recibo varchar(20),
  chnfe varchar(44),
  status varchar(20),
  cstat varchar(5),
  xmotivo varchar(255),
  dhrecibo timestamp,
  dthoraretransmissao timestamp,
  datanfce date,
  statusanterior varchar(20),
  naoconfirmada boolean DEFAULT false,
  xmotivoanterior varchar(255),
  cont_dhcont timestamp,
  cont_xjust varchar(50),
  cont_iddest varchar(15),
  cont_tpemis varchar(15),
  cont_finnfe varchar(13),
  cont_indfinal varchar(20),
  cont_indpres varchar(12)
);
CREATE INDEX nfce_venda ON nfce (codvenda);

-- A cash-register opening: one operator (codfuncionario) on one register.
CREATE TABLE movimentoacumulado (
  codmovimentoacumulado serial PRIMARY KEY,
  codcaixa integer,
  codfuncionario integer,
  datainicial timestamp,
  datafinal timestamp,
  imei varchar(200),
  codapp integer,
  uuid varchar(36)
);

-- The devices of the shop's apps. A "Terminal Recebimento" takes payments for
-- its register (codcaixa); another device points at its terminal through
-- coddispositivotr. Read only.
CREATE TABLE dispositivos (
  coddispositivos serial PRIMARY KEY,
  imei varchar(200),
  ativo boolean DEFAULT false,
  codmovimentoacumulado integer,
  controlacaixa boolean DEFAULT false,
  ns varchar(100),
  created_at timestamp,
  updated_at timestamp,
  modalidadeapp text,
  codcaixa integer,
  online boolean DEFAULT false,
  usaterminalrecebimento boolean DEFAULT false,
  imprimirnoterminalrecebimento boolean DEFAULT false,
  coddispositivotr integer,
  wsv2 boolean DEFAULT false,
  autoatendimento_modalidade varchar(20),
  autoatendimento_destino varchar(20),
  autoatendimento_pergunta_consumo boolean DEFAULT false,
  autoatendimento_pede_cpf boolean DEFAULT false,
  app_cardapiodigital_modalidade varchar(30)
);
CREATE INDEX dispositivos_caixa ON dispositivos (codcaixa);
-- ==== Registry: employees, cash registers, NFC-e, openings, devices (end) ====

-- ================================================================ production
-- Productions of composed products: the header (the product made, how much,
-- when, its status and the document item that caused it) and one line per
-- ingredient with the total it moved. Lines are deleted before their header.
-- A purchase item's produtocompra.codproducao carries no foreign key to
-- producao: undoing a purchased production deletes the header before the item
-- row is written back.
CREATE TABLE producao (
  codproducao serial PRIMARY KEY,
  data date,
  codprodutogerado integer,
  qtdproducao double precision DEFAULT 0,
  status varchar(15),
  naoalteraestoque boolean DEFAULT false,
  codproducaomaquina integer,
  codpedidovenda integer,
  codvenda integer,
  custototal double precision DEFAULT 0,
  datafim date,
  elaboradopor varchar(50),
  aprovadopor varchar(50),
  codloteproduto integer,
  codpedido integer,
  codentrega integer,
  codcompra integer,
  sequenciaitem integer,
  tipoentrada boolean DEFAULT false,
  codordemproducao integer
);

CREATE TABLE producaoproduto (
  sequencia serial PRIMARY KEY,
  codproducao integer,
  codprodutoproducao integer,
  quantidadeunt double precision DEFAULT 0,
  quantidadetot double precision DEFAULT 0,
  naoalteraestoque boolean DEFAULT false,
  pesoporunidade double precision DEFAULT 0,
  porcentagemcomposicao double precision DEFAULT 0,
  codprodutoproducaomaquina integer,
  codperdaprodutoproducaomaquina integer,
  estoquesecundario boolean DEFAULT false
);
CREATE INDEX producaoproduto_producao ON producaoproduto (codproducao);
-- ================================================================ end of production

-- ================================================================ production orders
-- The lines of a production order: a composed product to make. produzido is
-- what the stock engine moves; baixouestoque, codproducao and voltouestoque are
-- its state (NULL reads as false or 0). The order itself has no table here.
CREATE TABLE ordemproducaoproduto (
  codordemproducaoproduto serial PRIMARY KEY,
  codordemproducao integer,
  codproducao integer,
  codproduto integer,
  previsao double precision DEFAULT 0,
  produzido double precision DEFAULT 0,
  baixouestoque boolean DEFAULT false,
  voltouestoque boolean DEFAULT false,
  imei varchar(200)
);
CREATE INDEX ordemproducaoproduto_ordem ON ordemproducaoproduto (codordemproducao);
-- ================================================================ end of production orders

-- ================================================================ delivery items
-- The event columns of a delivery item (tickets sold with a delivery); the
-- rest of produtoentrega, its stock flags included, is above.
ALTER TABLE produtoentrega
  ADD COLUMN IF NOT EXISTS evento_codigo_prefixo varchar(8),
  ADD COLUMN IF NOT EXISTS evento_data timestamp;
-- ================================================================ end of delivery items

-- ================================================================ order items
-- The items of the restaurant's table orders. An add-on row points at its main
-- item through sequenciaacrescimo (0 on a main item). baixouestoque,
-- codproducao, quantidadeproduto (what was lowered of codbaixar, kept with the
-- four decimals the stock engine moves), codbaixar and voltouestoque are the
-- stock engine's state (NULL reads as false or 0). An item is read joined to
-- its product, the product's group and its waiter (vendedor).
CREATE TABLE produtopedido (
  sequencia serial PRIMARY KEY,
  codproduto integer NOT NULL,
  codpedido integer NOT NULL,
  acrescimo numeric(15,4) DEFAULT 0,
  codmesaorigem integer,
  codprodutopedido integer,
  codvendedor integer,
  datahoraimpressao timestamp,
  datahorainsercao timestamp DEFAULT now(),
  desconto numeric(15,4) DEFAULT 0,
  imei varchar(200),
  observacoes text,
  prioridade varchar(1),
  quantidade numeric(15,4) DEFAULT 0,
  referencia varchar(100),
  sequenciaapp integer,
  situacao varchar(13),
  totalproduto numeric(15,4) DEFAULT 0,
  valortotal numeric(15,4) DEFAULT 0,
  valorunitario numeric(15,4) DEFAULT 0,
  sequenciaacrescimo integer DEFAULT 0,
  impressao varchar(1),
  motivocancelamento varchar(200),
  rodizio boolean DEFAULT false,
  baixouestoque boolean DEFAULT false,
  codproducao integer,
  quantidadeproduto numeric(10,4) DEFAULT 0,
  codbaixar integer,
  voltouestoque boolean DEFAULT false,
  versaoapp text,
  seq_principal_adicional integer,
  codprodutogrupoadicionais integer
);
CREATE INDEX produtopedido_pedido ON produtopedido (codpedido);
CREATE INDEX produtopedido_produto ON produtopedido (codproduto);
CREATE INDEX produtopedido_vendedor ON produtopedido (codvendedor);
CREATE INDEX produtopedido_situacao ON produtopedido (situacao);

-- The product facts an order item reads.
ALTER TABLE produto ADD COLUMN IF NOT EXISTS naocobrartaxa boolean DEFAULT false;
ALTER TABLE produto ADD COLUMN IF NOT EXISTS indicadorrodizio boolean DEFAULT false;

-- The sellers and waiters: an order item reads its waiter's name, an employee
-- (funcionario) the rest of the seller row.
CREATE TABLE IF NOT EXISTS vendedor (
  codvendedor serial PRIMARY KEY
);
ALTER TABLE vendedor ADD COLUMN IF NOT EXISTS nome varchar(41);
ALTER TABLE vendedor ADD COLUMN IF NOT EXISTS codfuncionario integer;
ALTER TABLE vendedor ADD COLUMN IF NOT EXISTS ultilizarmultiplosprecostabelapreco boolean DEFAULT false;
ALTER TABLE vendedor ADD COLUMN IF NOT EXISTS valormaxdesconto numeric(10,2) DEFAULT 0;
ALTER TABLE vendedor ADD COLUMN IF NOT EXISTS saldo_dc double precision DEFAULT 0;
ALTER TABLE vendedor ADD COLUMN IF NOT EXISTS inativo boolean DEFAULT false;
-- ================================================================ end of order items

-- ================================================================ purchase items
-- The whole purchase-item row. The stock entry keeps its state in four of these
-- columns: subiuestoque, codbaixarnoestoque, quantidadebaixar and codproducao
-- (NULL reads as false or 0).
ALTER TABLE produtocompra
  ADD COLUMN IF NOT EXISTS codcfop integer,
  ADD COLUMN IF NOT EXISTS quantidade double precision,
  ADD COLUMN IF NOT EXISTS valortotal double precision,
  ADD COLUMN IF NOT EXISTS valorunitario double precision,
  ADD COLUMN IF NOT EXISTS aliquotaicms double precision,
  ADD COLUMN IF NOT EXISTS baseicms double precision,
  ADD COLUMN IF NOT EXISTS basest double precision,
  ADD COLUMN IF NOT EXISTS valorst double precision,
  ADD COLUMN IF NOT EXISTS aliquotaipi double precision,
  ADD COLUMN IF NOT EXISTS valoripi double precision,
  ADD COLUMN IF NOT EXISTS valoricms double precision,
  ADD COLUMN IF NOT EXISTS mva double precision,
  ADD COLUMN IF NOT EXISTS cst varchar(3),
  ADD COLUMN IF NOT EXISTS reducao double precision,
  ADD COLUMN IF NOT EXISTS descontoitem double precision,
  ADD COLUMN IF NOT EXISTS datacompra date,
  ADD COLUMN IF NOT EXISTS valoroutrasdespesas double precision,
  ADD COLUMN IF NOT EXISTS cstpisentrada varchar(2),
  ADD COLUMN IF NOT EXISTS cstcofinsentrada varchar(2),
  ADD COLUMN IF NOT EXISTS codcreditoentrada integer,
  ADD COLUMN IF NOT EXISTS codreceitaentrada integer,
  ADD COLUMN IF NOT EXISTS codbc varchar(2),
  ADD COLUMN IF NOT EXISTS aliquotadiferenciadapisentrada double precision,
  ADD COLUMN IF NOT EXISTS aliquotadiferenciadacofinsentrada double precision,
  ADD COLUMN IF NOT EXISTS aliquotaporunidadepisentrada double precision,
  ADD COLUMN IF NOT EXISTS aliquotaporunidadecofinsentrada double precision,
  ADD COLUMN IF NOT EXISTS generoentrada varchar(2),
  ADD COLUMN IF NOT EXISTS codreceitapagamentopisentrada varchar(11),
  ADD COLUMN IF NOT EXISTS codreceitapagamentocofinsentrada varchar(11),
  ADD COLUMN IF NOT EXISTS cstipientrada varchar(2),
  ADD COLUMN IF NOT EXISTS freterateado double precision,
  ADD COLUMN IF NOT EXISTS segurorateado double precision,
  ADD COLUMN IF NOT EXISTS codcreditonaotributado integer,
  ADD COLUMN IF NOT EXISTS codcreditoexterior integer,
  ADD COLUMN IF NOT EXISTS codcreditonaotributadoentrada integer,
  ADD COLUMN IF NOT EXISTS codcreditoexteriorentrada integer,
  ADD COLUMN IF NOT EXISTS alteracaopreco boolean,
  ADD COLUMN IF NOT EXISTS despesaoperacional double precision,
  ADD COLUMN IF NOT EXISTS codcupomimportado integer,
  ADD COLUMN IF NOT EXISTS cstipi varchar(3),
  ADD COLUMN IF NOT EXISTS vinculopedido integer,
  ADD COLUMN IF NOT EXISTS vbcfcpst double precision,
  ADD COLUMN IF NOT EXISTS pfcpst double precision,
  ADD COLUMN IF NOT EXISTS vfcpst double precision,
  ADD COLUMN IF NOT EXISTS vbcfcp double precision,
  ADD COLUMN IF NOT EXISTS pfcp double precision,
  ADD COLUMN IF NOT EXISTS vfcp double precision,
  ADD COLUMN IF NOT EXISTS alteracaocodigobarra boolean,
  ADD COLUMN IF NOT EXISTS marcador boolean,
  ADD COLUMN IF NOT EXISTS porcentagemlucro double precision,
  ADD COLUMN IF NOT EXISTS codloteprodutoinfadicionalproduto integer,
  ADD COLUMN IF NOT EXISTS xml_ncm varchar(8),
  ADD COLUMN IF NOT EXISTS xml_cest varchar(7),
  ADD COLUMN IF NOT EXISTS xml_cfop varchar(4),
  ADD COLUMN IF NOT EXISTS xml_cst varchar(5),
  ADD COLUMN IF NOT EXISTS xml_aliquota double precision,
  ADD COLUMN IF NOT EXISTS xml_ignorarcfop boolean,
  ADD COLUMN IF NOT EXISTS codbaixarnoestoque integer,
  ADD COLUMN IF NOT EXISTS quantidadebaixar double precision,
  ADD COLUMN IF NOT EXISTS xml_cst_pis varchar(2),
  ADD COLUMN IF NOT EXISTS xml_cst_cofins varchar(2),
  ADD COLUMN IF NOT EXISTS xml_base_pis double precision,
  ADD COLUMN IF NOT EXISTS xml_aliq_pis double precision,
  ADD COLUMN IF NOT EXISTS xml_vpis double precision,
  ADD COLUMN IF NOT EXISTS xml_base_cofins double precision,
  ADD COLUMN IF NOT EXISTS xml_aliq_cofins double precision,
  ADD COLUMN IF NOT EXISTS xml_vcofins double precision,
  ADD COLUMN IF NOT EXISTS subiuestoque boolean,
  ADD COLUMN IF NOT EXISTS codproducao integer;
-- ================================================================ end of purchase items
