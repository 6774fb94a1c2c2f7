-- Platform database (MariaDB/MySQL): the ws_ tables of the delivery platform
-- that this program reads and writes, every row owned by an account (user_id).
-- Note: the pending-order query names some columns without a table prefix
-- (data, status, view), so those exist only in ws_pedidos.

CREATE TABLE ws_pedidos (
  id int NOT NULL AUTO_INCREMENT PRIMARY KEY,
  user_id int NOT NULL,
  codigo_pedido varchar(50),
  data datetime,
  data_chart date,
  data_chart2 date,
  resumo_pedidos text,
  forma_pagamento varchar(100),
  valor_troco double DEFAULT 0,
  opcao_delivery varchar(10),
  valor_taxa double DEFAULT 0,
  telefone_empresa varchar(20),
  adicionais text,
  sub_total double DEFAULT 0,
  total double DEFAULT 0,
  telefone varchar(20),
  unidade int,
  cidade varchar(100),
  uf varchar(2),
  complemento varchar(255),
  observacao text,
  name_observacao_mesa varchar(255),
  status varchar(30),
  mes int,
  ano int,
  view int DEFAULT 0,
  desconto int DEFAULT 0,
  confirm_whatsapp int DEFAULT 0,
  msg_delivery_false text,
  cep varchar(8),
  email varchar(255),
  taxa_pagamento double DEFAULT 0,
  horario_delivery varchar(50),
  enviado tinyint(1) NOT NULL DEFAULT 0,
  pedido_codigo_sequencial int,
  bairro varchar(255),
  rua varchar(255),
  nome varchar(255),
  KEY ws_pedidos_user (user_id, enviado)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE ws_pedidos_itens (
  ID_TABELA int NOT NULL AUTO_INCREMENT PRIMARY KEY,
  ID_WS_PEDIDOS int NOT NULL,
  ID_PRODUTO int NOT NULL,
  QTDE double DEFAULT 0,
  VALOR double DEFAULT 0,
  OBS text,
  nome varchar(255),
  KEY ws_pedidos_itens_pedido (ID_WS_PEDIDOS)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE ws_adicionais_itens_pedidos (
  id int NOT NULL AUTO_INCREMENT PRIMARY KEY,
  pedidos_itens_id int NOT NULL,
  nome varchar(255),
  valor double DEFAULT 0,
  KEY ws_adicionais_item (pedidos_itens_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE ws_formas_pagamento (
  id int NOT NULL AUTO_INCREMENT PRIMARY KEY,
  user_id int NOT NULL,
  f_pagamento varchar(100),
  codigo_orvalis int,
  KEY ws_formas_pagamento_user (user_id, f_pagamento)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE ws_setor (
  id int NOT NULL AUTO_INCREMENT PRIMARY KEY,
  user_id int NOT NULL,
  descricao varchar(80) NOT NULL,
  disponivel tinyint(1) DEFAULT 1,
  ordem int DEFAULT 0,
  icone varchar(255),
  codigo_orvalis int,
  KEY ws_setor_codigo (user_id, codigo_orvalis)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE ws_cat (
  id int NOT NULL AUTO_INCREMENT PRIMARY KEY,
  user_id int NOT NULL,
  nome_cat varchar(250) NOT NULL,
  desc_cat varchar(500) NOT NULL DEFAULT '',
  icon_cat varchar(500) NOT NULL DEFAULT '',
  dias_semana varchar(300) NOT NULL DEFAULT '',
  bloqueada tinyint(1) DEFAULT 0,
  ordenacao int DEFAULT 0,
  permite_venda tinyint(1) DEFAULT 1,
  codigo_orvalis int,
  setor_id int,
  KEY ws_cat_codigo (user_id, codigo_orvalis)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE ws_itens (
  id int NOT NULL AUTO_INCREMENT PRIMARY KEY,
  user_id int NOT NULL,
  id_cat int,
  img_item varchar(500),
  nome_item varchar(250),
  descricao_item varchar(500),
  preco_item double DEFAULT 0,
  config_total_s int DEFAULT 0,
  disponivel int DEFAULT 1,
  dia_semana varchar(500),
  number_adicional int DEFAULT 0,
  number_adicional_pago int DEFAULT 0,
  posicao int DEFAULT 0,
  codigo_alt text,
  impressora_id int,
  permite_venda smallint DEFAULT 1,
  qtd_minima double DEFAULT 1,
  qtd_maxima double DEFAULT 0,
  incremento double DEFAULT 1,
  unidade_medida varchar(10),
  observacao varchar(255),
  valor_promocional double DEFAULT 0,
  codigo_orvalis int,
  quantidade_vendida double DEFAULT 0,
  alerta text,
  quantidade double NOT NULL DEFAULT 0,
  KEY ws_itens_codigo (user_id, codigo_orvalis)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE ws_codigo_barra (
  id int NOT NULL AUTO_INCREMENT PRIMARY KEY,
  id_item int NOT NULL,
  user_id int NOT NULL,
  codigo varchar(14) NOT NULL,
  codigo_orvalis int NOT NULL,
  KEY ws_codigo_barra_codigo (user_id, codigo_orvalis)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE opcoesitens (
  id int NOT NULL AUTO_INCREMENT PRIMARY KEY,
  empresa_id int,
  grupoopcoes_id int,
  descricao varchar(100),
  posicao int,
  created_at datetime,
  updated_at datetime
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
