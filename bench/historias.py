# Compares the medians of a single-query benchmark on a small and a large history: for each form of
# the query (run names "<group>/<form>/<database>") the large history may cost at most LIMIT times
# the small one, with the same count of rows at both sizes (and the EXPECTED count, when given).
#   python3 historias.py RESULT.json LIMIT COUNTER EXPECTED ROWS SMALL LARGE
# ROWS names what the histories hold ("lines", "sales"); EXPECTED may be empty.
import json
import sys

arquivo, limite, contador, esperado, linhas, pequeno, grande = sys.argv[1:8]
limite = float(limite)
with open(arquivo) as f:
    dados = json.load(f)
medianas, contagens, formas = {}, {}, []
for b in dados["benchmarks"]:
    if b.get("aggregate_name") != "median":
        continue
    _, forma, banco = b["run_name"].split("/")[:3]
    if forma not in formas:
        formas.append(forma)
    medianas[(forma, banco)] = b["real_time"]
    contagens[(forma, banco)] = b.get(contador)
falhou = not formas
print()
print(f"{'form':<16} {'1k ' + linhas + ' (us)':>14} {'1M ' + linhas + ' (us)':>14} {'ratio':>7} {contador:>11}")
for forma in formas:
    p, g = medianas.get((forma, pequeno)), medianas.get((forma, grande))
    if p is None or g is None:
        print(f"{forma:<16} no figures")
        falhou = True
        continue
    cp, cg = contagens[(forma, pequeno)], contagens[(forma, grande)]
    razao = g / p
    print(f"{forma:<16} {p:>14.1f} {g:>14.1f} {razao:>7.2f} {int(cp):>5}/{int(cg):<5}")
    if razao > limite or cp != cg or (esperado and cp != float(esperado)):
        falhou = True
print()
exigido = f"the same {esperado} {contador}" if esperado else f"the same {contador}"
if falhou:
    print(f"FAIL: the 1M history must cost at most {limite:g}x the 1k one, with {exigido}.")
    sys.exit(1)
print(f"OK: the 1M history costs at most {limite:g}x the 1k one.")
