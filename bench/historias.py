# Compares the medians of a single-query benchmark on a small and a large history: for each form of
# the query (run names "<group>/<form>/<database>") the large history may cost at most LIMIT times
# the small one, with the same count of rows at both sizes (and the EXPECTED count, when given).
#   python3 historias.py RESULT.json LIMIT COUNTER EXPECTED ROWS SMALL LARGE
# ROWS names what the histories hold ("lines", "sales"); EXPECTED may be empty. The databases' names
# end with the size of their history (kestrunova_bench_mapa_1000000), which the columns show.
import re
import sys

from medianas import medianas, tempo


def tamanho(banco):
    m = re.search(r"_(\d+)$", banco)
    if not m:
        return banco
    n = int(m.group(1))
    for divisor, sufixo in ((1_000_000, "M"), (1_000, "k")):
        if n >= divisor and n % divisor == 0:
            return f"{n // divisor}{sufixo}"
    return str(n)


arquivo, limite, contador, esperado, linhas, pequeno, grande = sys.argv[1:8]
limite = float(limite)
entradas = medianas(arquivo)
unidade = next(iter(entradas.values())).get("time_unit", "ns") if entradas else "us"
medias, contagens, formas = {}, {}, []
for nome, b in entradas.items():
    _, forma, banco = nome.split("/")[:3]
    if forma not in formas:
        formas.append(forma)
    medias[(forma, banco)] = tempo(b, unidade)
    contagens[(forma, banco)] = b.get(contador)
rotulo_pequeno, rotulo_grande = tamanho(pequeno), tamanho(grande)
colunas = [f"{rotulo} {linhas} ({unidade})" for rotulo in (rotulo_pequeno, rotulo_grande)]
largura = max(14, *(len(c) for c in colunas))
falhou = not formas
print()
print(f"{'form':<16} {colunas[0]:>{largura}} {colunas[1]:>{largura}} {'ratio':>7} {contador:>11}")
for forma in formas:
    p, g = medias.get((forma, pequeno)), medias.get((forma, grande))
    if p is None or g is None:
        print(f"{forma:<16} no figures")
        falhou = True
        continue
    cp, cg = contagens[(forma, pequeno)], contagens[(forma, grande)]
    razao = g / p
    print(f"{forma:<16} {p:>{largura}.1f} {g:>{largura}.1f} {razao:>7.2f} {int(cp):>5}/{int(cg):<5}")
    if razao > limite or cp != cg or (esperado and cp != float(esperado)):
        falhou = True
print()
exigido = f"the same {esperado} {contador}" if esperado else f"the same {contador}"
if falhou:
    print(f"FAIL: the {rotulo_grande} history must cost at most {limite:g}x the {rotulo_pequeno} one, with {exigido}.")
    sys.exit(1)
print(f"OK: the {rotulo_grande} history costs at most {limite:g}x the {rotulo_pequeno} one.")
