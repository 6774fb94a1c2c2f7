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
  pdvlogodanfe bytea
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
  apikeydashboard varchar(200)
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
  quantidadeproduto numeric(15,3) DEFAULT 0,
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
