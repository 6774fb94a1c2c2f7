-- Demo platform account (user_id 1): its catalogue linked to the demo shop's
-- products but one item typed in by hand ("Suco Natural"), its payment names,
-- three pending orders, and four orders of the last days that the timers leave
-- pending because they carry that unlinked item (the period import tool lists
-- them).
INSERT INTO ws_formas_pagamento (user_id, f_pagamento, codigo_orvalis) VALUES
  (1, 'Dinheiro', 1), (1, 'Cartão', 2), (1, 'Pix', 3);

INSERT INTO ws_cat (id, user_id, nome_cat, codigo_orvalis) VALUES (1, 1, 'Pizzas', 1), (2, 1, 'Lanches', 2),
  (3, 1, 'Refrigerantes', 3);

INSERT INTO ws_itens (id, user_id, id_cat, nome_item, preco_item, codigo_orvalis, quantidade) VALUES
  (101, 1, 1, 'Pizza Margherita', 49.90, 1, 100),
  (102, 1, 1, 'Pizza Calabresa', 52.00, 2, 100),
  (103, 1, 2, 'X-Salada', 28.50, 3, 50),
  (104, 1, 3, 'Refrigerante Lata', 6.00, 4, 240),
  (105, 1, 3, 'Suco Natural', 9.00, NULL, 30);

INSERT INTO ws_pedidos (id, user_id, codigo_pedido, data, data_chart, data_chart2, forma_pagamento, valor_troco,
  opcao_delivery, valor_taxa, sub_total, total, telefone, unidade, cidade, uf, complemento, observacao, status,
  desconto, cep, email, taxa_pagamento, enviado, pedido_codigo_sequencial, bairro, rua, nome)
VALUES
  (5001, 1, 'A1B2', now(), curdate(), curdate(), 'Dinheiro', 100, 'true', 5, 61.90, 66.90, '11934567890', 120,
   'São Paulo', 'SP', 'Apto 12', 'Sem cebola, por favor', 'Aberto', 0, '01310100', 'joao@example.com', 0, 0, 1,
   'Bela Vista', 'Avenida Paulista', 'João%20da Silva'),
  (5002, 1, 'C3D4', now(), curdate(), curdate(), 'Cartão', 0, 'false', 0, 34.50, 34.50, '1134567890', 10,
   'Sao Paulo', 'SP', '', '*Não informado*', 'Em Andamento', 0, '01001000', 'maria@example.com', 0, 0, 2,
   'Centro', 'Rua das Flores', 'Maria Aparecida'),
  (5003, 1, 'E5F6', now(), curdate(), curdate(), 'Pix', 0, 'true', 7, 52.00, 59.00, '19987654321', 45,
   'Campinas', 'SP', '', '', 'Finalizado', 0, '13010000', '', 0, 0, 3,
   'Cambuí', 'Rua Coronel Quirino', 'Ana Souza');

INSERT INTO ws_pedidos (id, user_id, codigo_pedido, data, data_chart, data_chart2, forma_pagamento, valor_troco,
  opcao_delivery, valor_taxa, sub_total, total, telefone, unidade, cidade, uf, complemento, observacao, status,
  desconto, cep, email, taxa_pagamento, enviado, pedido_codigo_sequencial, bairro, rua, nome)
VALUES
  (5004, 1, 'G7H8', now() - INTERVAL 3 DAY, curdate() - INTERVAL 3 DAY, curdate() - INTERVAL 3 DAY, 'Pix', 0,
   'true', 5, 58.90, 63.90, '11934567890', 120, 'São Paulo', 'SP', 'Apto 12', '*Não informado*', 'Finalizado', 0,
   '01310100', 'joao@example.com', 0, 0, 4, 'Bela Vista', 'Avenida Paulista', 'João%20da Silva'),
  (5005, 1, 'J9K0', now() - INTERVAL 2 DAY, curdate() - INTERVAL 2 DAY, curdate() - INTERVAL 2 DAY, 'Dinheiro', 50,
   'false', 0, 37.50, 37.50, '1134567890', 10, 'Sao Paulo', 'SP', '', 'Retira às 19h', 'Finalizado', 0,
   '01001000', 'maria@example.com', 0, 0, 5, 'Centro', 'Rua das Flores', 'Maria Aparecida'),
  (5006, 1, 'L1M2', now() - INTERVAL 1 DAY, curdate() - INTERVAL 1 DAY, curdate() - INTERVAL 1 DAY, 'Cartão', 0,
   'true', 7, 18.00, 25.00, '31988887777', 300, 'Belo Horizonte', 'MG', '', '', 'Em Andamento', 0, '30110000',
   '', 0, 0, 6, 'Funcionários', 'Rua da Bahia', 'Carlos%20Pereira'),
  (5007, 1, 'N3P4', now() - INTERVAL 1 DAY, curdate() - INTERVAL 1 DAY, curdate() - INTERVAL 1 DAY, 'Pix', 0,
   'true', 7, 61.00, 68.00, '19987654321', 45, 'Campinas', 'SP', '', '', 'Aberto', 0, '13010000', '', 0, 0, 7,
   'Cambuí', 'Rua Coronel Quirino', 'Ana Souza');

INSERT INTO ws_pedidos_itens (ID_TABELA, ID_WS_PEDIDOS, ID_PRODUTO, QTDE, VALOR, OBS, nome) VALUES
  (1, 5001, 101, 1, 49.90, 'Borda fina', 'Pizza Margherita'),
  (2, 5001, 104, 2, 12.00, 'Não', 'Refrigerante Lata'),
  (3, 5002, 103, 1, 28.50, 'Não', 'X-Salada'),
  (4, 5002, 104, 1, 6.00, 'Gelado', 'Refrigerante Lata'),
  (5, 5003, 102, 1, 52.00, 'Não', 'Pizza Calabresa >> Grande'),
  (6, 5004, 101, 1, 49.90, 'Não', 'Pizza Margherita'),
  (7, 5004, 105, 1, 9.00, 'Sem açúcar', 'Suco Natural'),
  (8, 5005, 103, 1, 28.50, 'Não', 'X-Salada'),
  (9, 5005, 105, 1, 9.00, 'Não', 'Suco Natural'),
  (10, 5006, 105, 2, 18.00, 'Não', 'Suco Natural'),
  (11, 5007, 102, 1, 52.00, 'Não', 'Pizza Calabresa'),
  (12, 5007, 105, 1, 9.00, 'Não', 'Suco Natural');

INSERT INTO ws_adicionais_itens_pedidos (pedidos_itens_id, nome, valor) VALUES
  (1, 'Azeitonas extras', 3.00), (3, 'Bacon', 4.00);
