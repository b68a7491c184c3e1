/*
 * Keeps a bounded list of recently used numbers in a text file and draws new ones outside it.
 * Changes go through Atualizar, which takes the process mutex, then the file lock, reads the list
 * afresh, edits it and writes it back; the public methods only choose its arguments. A second list
 * in memory receives the same numbers, so draws within the process stay apart when the file lock
 * is not obtained.
 */
#include "SessoesRecentes.h"

#include <Arquivos.h>
#include <PastaPrograma.h>

#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QSet>
#include <mutex>

namespace {

// The last numbers of this process, for when the file cannot be used (and to keep two threads of
// the process apart even then).
std::mutex g_mutex;
// Shared by all instances, whatever their file, and touched only under g_mutex.
QList<int> g_doProcesso;

// A number already present moves to the newest end instead of being stored twice; with 100 kept, a
// 101st distinct one pushes out the oldest.
void Guardar(QList<int>& lista, int numero)
{
    lista.removeAll(numero);
    lista << numero;
    while (lista.size() > TSessoesRecentes::kGuardados)
        lista.removeFirst();
}

// A file that cannot be opened gives an empty list and unreadable or out-of-range lines are
// skipped, so neither stops a draw.
QList<int> Ler(const QString& arquivo)
{
    QList<int> lista;
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return lista;
    const QList<QByteArray> linhas = f.readAll().split('\n');
    for (const QByteArray& linha : linhas) {
        bool ok = false;
        const int n = linha.trimmed().toInt(&ok);
        if (ok && n >= TSessoesRecentes::kMinimo && n <= TSessoesRecentes::kMaximo)
            Guardar(lista, n);
    }
    return lista;
}

bool Gravar(const QString& arquivo, const QList<int>& lista)
{
    QByteArray texto;
    for (int n : lista)
        texto += QByteArray::number(n) + '\n';
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // The old list stands until commit, which fails if this write did.
    f.write(texto);
    return f.commit();
}

}  // namespace

TSessoesRecentes::TSessoesRecentes(const QString& arquivo) : m_arquivo(arquivo.isEmpty() ? ArquivoPadrao() : arquivo) {}

QString TSessoesRecentes::ArquivoPadrao() { return plat::CaminhoPrograma(QStringLiteral("SessoesRecentes.txt")); }

int TSessoesRecentes::Sortear() { return Atualizar(0); }

int TSessoesRecentes::Sortear(const std::function<void(int&)>& dar) { return Atualizar(0, 0, dar); }

void TSessoesRecentes::Registrar(int numero)
{
    if (numero >= kMinimo && numero <= kMaximo)
        Atualizar(numero);
}

void TSessoesRecentes::Descartar(int numero)
{
    if (numero >= kMinimo && numero <= kMaximo)
        Atualizar(-1, numero);
}

void TSessoesRecentes::Trocar(int sorteado, int numero)
{
    const bool tirar = sorteado >= kMinimo && sorteado <= kMaximo;
    const bool por = numero >= kMinimo && numero <= kMaximo;
    // Trocar(5, 0) becomes Atualizar(-1, 5), a removal alone; a 0 in first place would ask for a
    // draw.
    if (tirar || por)
        Atualizar(por ? numero : -1, tirar ? sorteado : 0);
}

int TSessoesRecentes::Atualizar(int numero, int tirado, const std::function<void(int&)>& dar)
{
    // Held through `dar` as well and not recursive, which is why `dar` may not draw.
    std::lock_guard<std::mutex> guarda(g_mutex);
    // The lock of the list, held while it is read and written again; a separate file, since the list
    // itself is replaced on every write.
    const plat::TravaArquivo trava(m_arquivo + QStringLiteral(".lock"), true);
    QList<int> lista = trava.travada() ? Ler(m_arquivo) : QList<int>();
    // Writes even when n is out of range: Descartar passes -1 and still needs its removal saved.
    const auto registrar = [&](int n) {
        if (n >= kMinimo && n <= kMaximo) {
            Guardar(lista, n);
            Guardar(g_doProcesso, n);
        }
        if (trava.travada())
            Gravar(m_arquivo, lista);
    };
    // Before the addition, so that Trocar(7, 7) leaves 7 recorded.
    if (tirado != 0) {
        lista.removeAll(tirado);
        g_doProcesso.removeAll(tirado);
    }
    if (numero == 0) {
        QSet<int> usados(lista.cbegin(), lista.cend());
        for (int n : std::as_const(g_doProcesso))
            usados.insert(n);
        // bounded excludes its upper limit, hence the + 1. At most 200 numbers are barred, so
        // repeats are rare.
        do
            numero = int(QRandomGenerator::global()->bounded(kMinimo, kMaximo + 1));
        while (usados.contains(numero));
        if (dar) {
            // The drawn number is recorded unless another took its place: that one was never used.
            const int sorteado = numero;
            try {
                dar(numero);
            } catch (...) {
                registrar(sorteado);
                throw;
            }
        }
    }
    registrar(numero);
    return numero;
}

QList<int> TSessoesRecentes::Recentes() const
{
    const plat::TravaArquivo trava(m_arquivo + QStringLiteral(".lock"), true);
    return Ler(m_arquivo);
}

int SortearNumeroSessao() { return TSessoesRecentes().Sortear(); }
