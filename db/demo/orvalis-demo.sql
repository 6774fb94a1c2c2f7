-- Demo shop for scripts/run.sh: settings that log in to the demo platform
-- account, a small catalogue and the payment forms its orders use.
-- The period tool's imports lower stock (utilizarbaixaestoquerestaurante):
-- the orders it imports take their products' balances down; the timer
-- passes lower none.
INSERT INTO configuracao (codconfiguracao, delivery_tempoverificacao, delivery_nomebanco, delivery_usuario,
  delivery_senha, delivery_tempoverificacaopedido, delivery_tiporeserva, delivery_qtdreserva,
  utilizarbaixaestoquerestaurante)
VALUES (1, 15000, 'ruderovaroraze', 'loja', 'demo', 10000, 'VALOR', 0, true);

INSERT INTO configuracao2 (codconfiguracao, delivery_usar_restaurante, importaraberto, importaremandamento,
  importarfinalizado, identificacaoacrescimo)
VALUES (1, true, true, true, true, '+');

INSERT INTO cidade (codcidade, nomecidade, uf) VALUES
  (1, 'São Paulo', 'SP'), (2, 'Campinas', 'SP'), (3, 'Belo Horizonte', 'MG');
SELECT setval('cidade_codcidade_seq', 3);

INSERT INTO formapagamento (codformapagamento, descricao) VALUES
  (1, 'Dinheiro'), (2, 'Cartão de Crédito'), (3, 'PIX');
SELECT setval('formapagamento_codformapagamento_seq', 3);

INSERT INTO setor (codsetor, setor) VALUES (1, 'Cozinha'), (2, 'Bebidas');
SELECT setval('setor_codsetor_seq', 2);

INSERT INTO grupo (codgrupo, codsetor, nomegrupo, observacao, dias_semana) VALUES
  (1, 1, 'Pizzas', 'Pizzas tradicionais', ''),
  (2, 1, 'Lanches', 'Lanches da casa', 'Segunda,Terça,Quarta,Quinta,Sexta'),
  (3, 2, 'Refrigerantes', '', '');
SELECT setval('grupo_codgrupo_seq', 3);

INSERT INTO produto (codproduto, codgrupo, descricao, preco, quantidade, classe, unidademedida, aplicacao) VALUES
  (1, 1, 'Pizza Margherita', 49.90, 100, 'Comercializável', 'UN', 'Molho, muçarela e manjericão'),
  (2, 1, 'Pizza Calabresa', 52.00, 100, 'Comercializável', 'UN', ''),
  (3, 2, 'X-Salada', 28.50, 50, 'Comercializável', 'UN', 'Pão, hambúrguer, queijo e salada'),
  (4, 3, 'Refrigerante Lata', 6.00, 240, 'Comercializável', 'UN', ''),
  (5, 3, 'Água sem gás', 4.00, 120, 'Comercializável', 'UN', '');
-- Kept off the exported catalogue: its platform item was typed in by hand and
-- is linked to nothing yet (see the period import tool in the README).
INSERT INTO produto (codproduto, codgrupo, descricao, preco, quantidade, classe, unidademedida, aplicacao,
  naoenviardelivery) VALUES (6, 3, 'Suco Natural', 9.00, 30, 'Comercializável', 'UN', '', true);
SELECT setval('produto_codproduto_seq', 6);

INSERT INTO codigobarra (codproduto, codigobarra) VALUES (4, '7894900011517'), (5, '7896065200018');

-- The shop's own company: the final consumer is registered in its city.
INSERT INTO emitente (codemitente, razaosocial, nomefantasia, codcidade, cep)
VALUES (1, 'Pizzaria Demo Ltda', 'Pizzaria Demo', 1, '01310-100');
SELECT setval('emitente_codemitente_seq', 1);

-- Two customers the orders of today find by telephone: Maria's landline, which
-- João's mobile (11)93456-7890 must not take for its old form, and Ana's mobile
-- stored as it was before the ninth digit, which her order sent as
-- (19)98765-4321 finds and updates.
INSERT INTO cliente (razaosocialnome, telefone, logradouro, numero, bairro, codcidade, datacadastro)
VALUES ('Maria Aparecida', '(11)3456-7890', 'Rua das Flores', '10', 'Centro', 1, now()),
  ('Ana Souza', '(19)8765-4321', 'Rua Barão de Jaguara', '200', 'Centro', 2, now() - INTERVAL '5 years');
