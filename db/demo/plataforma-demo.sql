-- Demo platform account (user_id 1): its catalogue linked to the demo shop's
-- products, its payment names, and three pending orders.
INSERT INTO ws_formas_pagamento (user_id, f_pagamento, codigo_orvalis) VALUES
  (1, 'Dinheiro', 1), (1, 'Cartão', 2), (1, 'Pix', 3);

INSERT INTO ws_cat (id, user_id, nome_cat, codigo_orvalis) VALUES (1, 1, 'Pizzas', 1), (2, 1, 'Lanches', 2),
  (3, 1, 'Refrigerantes', 3);

INSERT INTO ws_itens (id, user_id, id_cat, nome_item, preco_item, codigo_orvalis, quantidade) VALUES
  (101, 1, 1, 'Pizza Margherita', 49.90, 1, 100),
  (102, 1, 1, 'Pizza Calabresa', 52.00, 2, 100),
  (103, 1, 2, 'X-Salada', 28.50, 3, 50),
  (104, 1, 3, 'Refrigerante Lata', 6.00, 4, 240);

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

INSERT INTO ws_pedidos_itens (ID_TABELA, ID_WS_PEDIDOS, ID_PRODUTO, QTDE, VALOR, OBS, nome) VALUES
  (1, 5001, 101, 1, 49.90, 'Borda fina', 'Pizza Margherita'),
  (2, 5001, 104, 2, 12.00, 'Não', 'Refrigerante Lata'),
  (3, 5002, 103, 1, 28.50, 'Não', 'X-Salada'),
  (4, 5002, 104, 1, 6.00, 'Gelado', 'Refrigerante Lata'),
  (5, 5003, 102, 1, 52.00, 'Não', 'Pizza Calabresa >> Grande');

INSERT INTO ws_adicionais_itens_pedidos (pedidos_itens_id, nome, valor) VALUES
  (1, 'Azeitonas extras', 3.00), (3, 'Bacon', 4.00);
