#!/usr/bin/env python3
"""The sale item's 188 columns, written once in campos.tsv, become:

  - the member declarations of TProdutoVenda (items/DTO.ProdutoVenda.h),
  - its description rows (items/DTO.ProdutoVenda.cpp),

each between the markers "BEGIN gerado por tools/produtovenda/gera.py" and
"END gerado", which this script rewrites in place. The output is checked in:
the build never runs this script. Run it after changing campos.tsv:

    python3 tools/produtovenda/gera.py            # rewrites both regions
    python3 tools/produtovenda/gera.py --check    # fails when a region is stale
    python3 tools/produtovenda/gera.py --sql      # column list for db/orvalis.sql
"""
import pathlib
import re
import sys

RAIZ = pathlib.Path(__file__).resolve().parents[2]
TABELA = pathlib.Path(__file__).with_name("campos.tsv")
CABECALHO = RAIZ / "items" / "DTO.ProdutoVenda.h"
FONTE = RAIZ / "items" / "DTO.ProdutoVenda.cpp"
INICIO = "// BEGIN gerado por tools/produtovenda/gera.py"
FIM = "// END gerado"

TIPOS_CPP = {
    "integer": ("int32_t", " = 0"),
    "double": ("double", " = 0"),
    "Boolean": ("bool", " = false"),
    "text": ("QString", ""),
    "date": ("vt::TDate", ""),
    "optional integer": ("vt::Nullable<int32_t>", ""),
    "optional double": ("vt::Nullable<double>", ""),
    "optional text": ("vt::Nullable<QString>", ""),
    "optional date": ("vt::Nullable<vt::TDate>", ""),
}

FLAGS = {"PKPg", "FKPg", "IgnoreMy", "CampoJoinPg", "VazioNull", "DoubleZeroNull", "BooleanFalseNull"}

# The quantities the stock exit moves keep four decimals exactly.
QUANTIDADES = {"quantidade", "quantidadebaixar", "quantidadeproduto"}


def linhas():
    for n, linha in enumerate(TABELA.read_text(encoding="utf-8").splitlines(), 1):
        if not linha.strip() or linha.startswith("#"):
            continue
        partes = linha.split("\t")
        if len(partes) != 6:
            sys.exit(f"{TABELA.name}:{n}: 6 colunas esperadas, {len(partes)} lidas")
        prop, tipo, alias, pg, my, atributos = partes
        if tipo not in TIPOS_CPP:
            sys.exit(f"{TABELA.name}:{n}: tipo desconhecido {tipo!r}")
        yield prop, tipo, alias, pg, my, re.findall(r"\w+(?:\([^)]*\))?", atributos)


def membros():
    saida = []
    for prop, tipo, _alias, _pg, _my, _atr in linhas():
        cpp, inicial = TIPOS_CPP[tipo]
        saida.append(f"    {cpp} {prop}{inicial};")
    return saida


def descricao():
    saida = []
    for prop, _tipo, alias, pg, my, atributos in linhas():
        flags = [a for a in atributos if a in FLAGS]
        outros = [a for a in atributos if a not in FLAGS]
        for a in outros:
            if not re.fullmatch(r"FormatField\(\d+, \d+\)|AliasCampo\('\w+'\)", a):
                sys.exit(f"atributo desconhecido em {prop}: {a!r}")
        outros = [a.replace("'", '"') for a in outros]
        campo = f'Campo("{pg}", "{my}"' + (f', "{alias}")' if alias else ")")
        partes = [campo] + outros + ([" | ".join(flags)] if flags else [])
        saida.append(f"            .VT_PROP(TProdutoVenda, {prop}, {', '.join(partes)})")
    return saida


def sql():
    saida = []
    for _prop, tipo, _alias, pg, _my, atributos in linhas():
        if "CampoJoinPg" in atributos or pg.lower() in ("sequencia", "codproduto", "codvenda", "codprodutovenda"):
            continue
        base = tipo.replace("optional ", "")
        tamanho = next((re.match(r"FormatField\((\d+)", a).group(1) for a in atributos if a.startswith("FormatField")),
                       None)
        if base == "integer":
            t = "integer"
        elif base == "double":
            t = "numeric(15,4)" if pg.lower() in QUANTIDADES else "double precision"
        elif base == "Boolean":
            t = "boolean"
        elif base == "date":
            t = "date"
        else:
            t = f"varchar({tamanho})" if tamanho else "text"
        saida.append(f"  ADD COLUMN IF NOT EXISTS {pg.lower()} {t},")
    return saida


def troca(caminho, corpo, conferir):
    texto = caminho.read_text(encoding="utf-8")
    padrao = re.compile(r"(?P<ini>[ \t]*" + re.escape(INICIO) + r"\n).*?(?P<fim>[ \t]*" + re.escape(FIM) + r")",
                        re.S)
    if not padrao.search(texto):
        sys.exit(f"{caminho}: marcadores não encontrados")
    novo = padrao.sub(lambda m: m.group("ini") + "\n".join(corpo) + "\n" + m.group("fim"), texto, count=1)
    if conferir:
        if novo != texto:
            sys.exit(f"{caminho.relative_to(RAIZ)} está desatualizado: rode tools/produtovenda/gera.py")
    elif novo != texto:
        caminho.write_text(novo, encoding="utf-8")


def main():
    if "--sql" in sys.argv:
        print("\n".join(sql()))
        return
    conferir = "--check" in sys.argv
    troca(CABECALHO, membros(), conferir)
    troca(FONTE, descricao(), conferir)


if __name__ == "__main__":
    main()
