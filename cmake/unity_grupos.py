#!/usr/bin/env python3
"""Groups the C++ units of each target into combined sources (a "unity" build).

Reads a manifest of lines "target<TAB>folder<TAB>unit" (folder: where the target's combined sources
go, under the build folder), writes the combined sources there, and prints one line per combined
source: "target<TAB>combined<TAB>unit|unit|...".

A combined source is many units compiled as one, so the headers they share are parsed once and the
inline functions they use are generated once. Units that cannot share one are kept apart:
  - two units that define a name of the same spelling at namespace scope (anonymous namespaces,
    static functions and variables, constants, types, aliases, macros) never go together;
  - a unit that defines or undefines a macro, or that holds a Q_OBJECT class or includes its .moc,
    is compiled alone.
Names are found by reading the text (comments and strings removed) and counting braces; this
over-counts (a member definition "Classe::nome" is not a name; any other definition at namespace
scope is), which only makes groups smaller.

A combined source includes its units by paths relative to itself, so two clones of the same commit
with the build folder in the same place write the same text, and the compiler cache serves one to
the other.
"""
import os
import re
import sys

TAMANHO = int(os.environ.get("KESTRUNOVA_UNITY_TAMANHO", "16"))

_comentarios = re.compile(r'//[^\n]*|/\*.*?\*/', re.S)
_textos = re.compile(r'R"(?P<d>[^(\s]*)\(.*?\)(?P=d)"|"(?:[^"\\\n]|\\.)*"|\'(?:[^\'\\\n]|\\.)*\'', re.S)
_sozinha = re.compile(r'\bint\s+main\s*\(|^\s*#\s*(?:define|undef)\b|\bQ_OBJECT\b|\bQ_GADGET\b|#\s*include\s*["<][^">]*(?:\.moc|moc_\w+\.cpp)[">]', re.M)
_macro = re.compile(r'^\s*#\s*define\s+(\w+)', re.M)
_tipo = re.compile(r'\b(?:struct|class|union|enum(?:\s+class|\s+struct)?)\s+(?:\[\[[^\]]*\]\]\s*)?(\w+)\s*(?:final\s*)?[:{]')
_alias = re.compile(r'\busing\s+(\w+)\s*=|\btypedef\b[^;]*?\b(\w+)\s*;')
_funcao = re.compile(r'(?<![:\w~])(\w+)\s*\([^;{}]*\)\s*(?:const\s*)?(?:noexcept\s*)?(?:->[^{;]*)?\{')
_variavel = re.compile(r'(?<![:\w.>~])(\w+)\s*(?:\[[^\]]*\]\s*)*(?:=(?!=)|\{)')
_prototipo = re.compile(r'(?<![:\w~])(\w+)\s*\([^;{}]*\)\s*(?:const\s*)?(?:noexcept\s*)?(?:->[^{;]*)?(?:=\s*\w+\s*)?;')
_declarada = re.compile(r'(?<![:\w.~])(\w+)\s*(?:\[[^\]]*\]\s*)*;')
# The token before a name: a word, or the end of a type ("T*", "T&", "X<Y>").
_palavra_anterior = re.compile(r'(\w+|[>*&])\s*$')
# After these a name before ";" declares nothing of the unit's own: a statement's word, or a type
# declared ahead ("class QLabel;"), which any number of units may declare.
_antes_de_nao_declarado = {'namespace', 'using', 'return', 'typename', 'delete', 'goto', 'break', 'continue',
                           'throw', 'co_return', 'co_yield', 'class', 'struct', 'union', 'enum', 'friend'}
_inicializadores = re.compile(r'\)\s*:(?!:)[^;{}]*?(?=\{)')
_namespace = re.compile(r'\bnamespace\b(?:\s+[\w:]+)?\s*(?:\[\[[^\]]*\]\])?\s*$')
_palavras = {
    'if', 'for', 'while', 'switch', 'return', 'sizeof', 'alignof', 'decltype', 'operator', 'catch',
    'static_assert', 'noexcept', 'throw', 'new', 'delete', 'const', 'constexpr', 'static', 'inline',
    'auto', 'void', 'int', 'bool', 'char', 'double', 'long', 'unsigned', 'signed', 'short', 'float',
    'extern', 'template', 'typename', 'namespace', 'using', 'struct', 'class', 'enum', 'union',
    'public', 'private', 'protected', 'default', 'explicit', 'virtual', 'override', 'final',
    'TEST', 'TEST_F', 'TEST_P', 'TYPED_TEST', 'INSTANTIATE_TEST_SUITE_P', 'Q_DECLARE_METATYPE',
    'Q_DECLARE_FLAGS', 'Q_DECLARE_OPERATORS_FOR_FLAGS', 'Q_LOGGING_CATEGORY', 'QT_BEGIN_NAMESPACE',
    'QT_END_NAMESPACE', 'main',
}


def limpar(texto):
    texto = _comentarios.sub(' ', texto)
    return _textos.sub('""', texto)


_nome_namespace = re.compile(r'\bnamespace\s+([\w:]+)\s*(?:\[\[[^\]]*\]\])?\s*$')
_base = re.compile(r'\b((?:struct|class)\s+\w+\s*(?:final\s*)?):[^;{]*\{')
_parenteses = re.compile(r'\([^()]*\)')
_usando = re.compile(r'^\s*using\s+namespace\s+([\w:]+)\s*;', re.M)
_declaracao_using = re.compile(r'^\s*using\s+((?:\w+::)+)(\w+)\s*;', re.M)


def _inicializado(plano, inicio):
    """Whether the name at inicio stands right after an "=" (of an initialiser, not "==")."""
    i = inicio - 1
    while i >= 0 and plano[i].isspace():
        i -= 1
    return i >= 0 and plano[i] == '=' and (i == 0 or plano[i - 1] not in '=!<>')


def _nomes_do_trecho(plano):
    achados = set()
    plano = _inicializadores.sub(')', plano)
    plano = _base.sub(r'\1{', plano)
    for m in _tipo.finditer(plano):
        achados.add(m.group(1))
    for m in _alias.finditer(plano):
        achados.add(m.group(1) or m.group(2))
    for m in _funcao.finditer(plano):
        achados.add(m.group(1))
    # A call in an initialiser ("= f(x);", "= T{...}") names nothing the unit defines.
    for m in _prototipo.finditer(plano):
        if not _inicializado(plano, m.start(1)):
            achados.add(m.group(1))
    sem_parenteses = plano
    while True:
        menor = _parenteses.sub('', sem_parenteses)
        if menor == sem_parenteses:
            break
        sem_parenteses = menor
    for m in _variavel.finditer(sem_parenteses):
        if not _inicializado(sem_parenteses, m.start(1)):
            achados.add(m.group(1))
    # A variable declared with no initialiser ("const Decimal kZero;").
    for m in _declarada.finditer(sem_parenteses):
        anterior = _palavra_anterior.search(sem_parenteses, 0, m.start(1))
        if anterior and anterior.group(1) not in _antes_de_nao_declarado:
            achados.add(m.group(1))
    return achados - _palavras


def nomes(texto):
    """The names defined at namespace scope, qualified by their namespace (over-counted), or None
    when the unit must stay alone."""
    if _sozinha.search(texto):
        return None
    limpo = limpar(texto)
    achados = set(_macro.findall(texto))
    # The text at namespace scope, by namespace: what lies inside namespace braces only. A brace
    # that follows "namespace" keeps the scope (an anonymous one adds nothing to the name); any
    # other brace (class, function, initialiser) hides its content.
    trechos = {}
    pilha = []  # entries: namespace name ('' for anonymous) or None for another brace
    inicio = 0

    def caminho():
        return '::'.join(n for n in pilha if n)

    def visivel():
        return all(n is not None for n in pilha)

    for i, c in enumerate(limpo):
        if c == '{':
            antes = limpo[inicio:i]
            e_namespace = bool(_namespace.search(antes))
            if visivel():
                trechos.setdefault(caminho(), []).append(antes if e_namespace else antes + '{')
            if e_namespace:
                m = _nome_namespace.search(antes)
                pilha.append(m.group(1) if m else '')
            else:
                pilha.append(None)
            inicio = i + 1
        elif c == '}':
            if visivel():
                trechos.setdefault(caminho(), []).append(limpo[inicio:i])
            era = pilha.pop() if pilha else ''
            inicio = i + 1
            if visivel() and era is None:
                trechos.setdefault(caminho(), []).append('}')
    trechos.setdefault(caminho(), []).append(limpo[inicio:])
    for ns, partes in trechos.items():
        for n in _nomes_do_trecho('\n'.join(partes)):
            achados.add(ns + '::' + n if ns else n)
    return achados


def usados(texto):
    """The namespaces a unit opens with a using-directive."""
    return _usando.findall(limpar(texto))


_inclusao = re.compile(r'^\s*#\s*include\s*["<]([^">]+)[">]', re.M)


class Cabecalhos:
    """The project's headers by file name, with what each defines and includes."""

    def __init__(self, raiz):
        self.por_nome = {}
        for pasta, subpastas, arquivos in os.walk(raiz):
            subpastas[:] = [d for d in subpastas if not d.startswith(('.', 'build'))]
            for a in arquivos:
                if a.endswith(('.h', '.hpp')):
                    self.por_nome.setdefault(a, []).append(os.path.join(pasta, a))
        self._nomes = {}
        self._inclui = {}

    def _ler(self, caminho):
        if caminho not in self._nomes:
            try:
                with open(caminho, encoding='utf-8', errors='replace') as f:
                    texto = f.read()
            except OSError:
                texto = ''
            # A header's own macros and its include guard are the same in every unit that has it.
            self._nomes[caminho] = nomes(_sozinha_sem_macros(texto)) or set()
            self._inclui[caminho] = self.resolver(texto)
        return self._nomes[caminho], self._inclui[caminho]

    def resolver(self, texto):
        achados = []
        for nome in _inclusao.findall(texto):
            achados.extend(self.por_nome.get(os.path.basename(nome), []))
        return achados

    def definicoes(self, texto_unidade, unidade, proprios):
        """name -> set of origins: the unit's own names and those of the project headers it reaches."""
        defs = {}
        vistos = set()
        pendentes = self.resolver(texto_unidade)
        while pendentes:
            h = pendentes.pop()
            if h in vistos:
                continue
            vistos.add(h)
            nomes_h, inclui_h = self._ler(h)
            for n in nomes_h:
                defs.setdefault(n, set()).add(h)
            pendentes.extend(inclui_h)
        # A unit's own definition of what a header of it declares is that header's entity.
        for n in proprios:
            if n not in defs:
                defs[n] = {unidade}
        # What a using-directive opens is also seen unqualified, by every unit after it.
        for ns in usados(texto_unidade):
            prefixo = ns + '::'
            for n, origens in list(defs.items()):
                if n.startswith(prefixo):
                    defs.setdefault(n[len(prefixo):], set()).update(origens)
        # A using-declaration brings one name.
        for ns, n in _declaracao_using.findall(limpar(texto_unidade)):
            qualificado = ns + n
            if qualificado.startswith('::'):
                qualificado = qualificado[2:]
            defs.setdefault(n, set()).update(defs.get(qualificado, {qualificado}))
        return defs


def _sozinha_sem_macros(texto):
    # Headers are read for their names only: Q_OBJECT classes and macros there are no reason to
    # keep a unit alone.
    return re.sub(r'\bQ_OBJECT\b|\bQ_GADGET\b|^\s*#\s*(?:define|undef)\b[^\n]*', ' ', texto, flags=re.M)


def abertos(defs, namespaces):
    """defs with what the namespaces opened by using-directives also show unqualified."""
    if not namespaces:
        return defs
    vistos = {n: set(o) for n, o in defs.items()}
    for ns in namespaces:
        prefixo = ns + '::'
        for n, origens in defs.items():
            if n.startswith(prefixo):
                vistos.setdefault(n[len(prefixo):], set()).update(origens)
    return vistos


def cabe(grupo, defs):
    for n, origens in defs.items():
        ja = grupo.get(n)
        if ja is not None and ja != origens:
            return False
    return True


def main():
    manifesto = sys.argv[1]
    raiz = sys.argv[2]
    # The compiler's CMake id: GCC warns of a unit's internal types reached from another unit's
    # classes, which is no fault in a combined source; clang has no such warning (nor its name).
    compilador = sys.argv[3] if len(sys.argv) > 3 else 'GNU'
    cabecalho = ['// Written by the build (cmake/unity_grupos.py): these units compiled as one.']
    if compilador == 'GNU':
        cabecalho.append('#pragma GCC diagnostic ignored "-Wsubobject-linkage"')
    cabecalhos = Cabecalhos(raiz)
    por_alvo = {}
    ordem = []
    with open(manifesto, encoding='utf-8') as f:
        for linha in f:
            linha = linha.rstrip('\n')
            if not linha:
                continue
            alvo, pasta, unidade = linha.split('\t')
            if alvo not in por_alvo:
                por_alvo[alvo] = (pasta, [])
                ordem.append(alvo)
            por_alvo[alvo][1].append(unidade)
    for alvo in ordem:
        pasta, unidades = por_alvo[alvo]
        # A using-directive of one unit opens its namespace to every unit after it in the combined
        # source: a group keeps the namespaces its units open, and a unit joins it only when its
        # names and the group's agree with all of them open.
        grupos = []  # [(name -> origins, [units], namespaces opened)]
        for u in sorted(unidades):
            try:
                with open(u, encoding='utf-8', errors='replace') as f:
                    texto = f.read()
            except OSError:
                continue
            proprios = nomes(texto)
            if proprios is None:
                continue
            defs = cabecalhos.definicoes(texto, u, proprios)
            abre = set(usados(texto))
            for g in grupos:
                todos = g[2] | abre
                if len(g[1]) < TAMANHO and cabe(abertos(g[0], todos), abertos(defs, todos)):
                    for n, o in defs.items():
                        g[0].setdefault(n, set()).update(o)
                    g[1].append(u)
                    g[2].update(abre)
                    break
            else:
                grupos.append(({n: set(o) for n, o in defs.items()}, [u], abre))
        os.makedirs(pasta, exist_ok=True)
        feitos = set()
        numero = 0
        for nomes_grupo, membros, _ in grupos:
            if len(membros) < 2:
                continue
            combinado = os.path.join(pasta, '%s_%d.cpp' % (alvo, numero))
            numero += 1
            texto = list(cabecalho)
            for u in membros:
                texto.append('#include "%s"' % os.path.relpath(u, pasta))
            texto = '\n'.join(texto) + '\n'
            try:
                with open(combinado, encoding='utf-8') as f:
                    igual = f.read() == texto
            except OSError:
                igual = False
            if not igual:
                with open(combinado, 'w', encoding='utf-8') as f:
                    f.write(texto)
            feitos.add(os.path.basename(combinado))
            print('%s\t%s\t%s' % (alvo, combinado, '|'.join(membros)))
        # Combined sources of an earlier grouping that no longer exist would only confuse.
        for antigo in os.listdir(pasta):
            if antigo.startswith(alvo + '_') and antigo.endswith('.cpp') and antigo not in feitos:
                os.remove(os.path.join(pasta, antigo))


if __name__ == '__main__':
    main()
