CREATE OR REPLACE FUNCTION remove_acento(text)
  RETURNS text AS
$BODY$
  SELECT TRANSLATE($1,
    'áàãâäÁÀÃÂÄéèêëÉÈÊËíìîïÍÌÎÏóòõôöÓÒÕÔÖúùûüÚÙÛÜñÑçÇÿýÝ',
    'aaaaaAAAAAeeeeEEEEiiiiIIIIoooooOOOOOuuuuUUUUnNcCyyY');
$BODY$
  LANGUAGE sql IMMUTABLE STRICT
  COST 100;
COMMENT ON FUNCTION remove_acento(text) IS 'Remove letras com acentuação';
