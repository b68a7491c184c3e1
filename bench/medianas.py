# The medians of a Google Benchmark JSON output (run with --benchmark_report_aggregates_only), each in
# one unit whatever the unit its benchmark reports in, for razoes.py and historias.py.
import json

_NANOSSEGUNDOS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def medianas(arquivo):
    """The median entries of the file by run name (with any "/real_time" suffix left out)."""
    with open(arquivo) as f:
        dados = json.load(f)
    return {b["run_name"].removesuffix("/real_time"): b for b in dados["benchmarks"]
            if b.get("aggregate_name") == "median"}


def tempo(entrada, unidade):
    """The entry's real time in `unidade` ("ns", "us", "ms" or "s")."""
    return entrada["real_time"] * _NANOSSEGUNDOS[entrada.get("time_unit", "ns")] / _NANOSSEGUNDOS[unidade]
