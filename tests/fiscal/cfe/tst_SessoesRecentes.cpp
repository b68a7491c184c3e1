// Session numbers of the terminal: never 0, never one of the last hundred, the list kept in its file
// across draws and processes, and two processes drawing at once losing none of each other's numbers.
#include <SessoesRecentes.h>

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <stdexcept>

#include <sys/wait.h>
#include <unistd.h>

TEST(SessoesRecentes, NuncaZeroNemUmDosUltimosCem)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("SessoesRecentes.txt"));
    QList<int> sorteados;
    for (int i = 0; i < 400; ++i) {
        // A new object each time: what is kept out comes from the file.
        const int n = TSessoesRecentes(arquivo).Sortear();
        ASSERT_GE(n, 1);
        ASSERT_LE(n, 999998);
        const QList<int> anteriores = sorteados.mid(qMax(0, int(sorteados.size()) - 100));
        ASSERT_FALSE(anteriores.contains(n)) << i;
        sorteados << n;
    }
    EXPECT_EQ(TSessoesRecentes(arquivo).Recentes(), sorteados.mid(300));
}

TEST(SessoesRecentes, NumeroRegistradoEArquivoEstragado)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("s.txt"));
    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("12\nlixo\n0\n-5\n1000000\n34\n");
    }
    TSessoesRecentes s(arquivo);
    EXPECT_EQ(s.Recentes(), (QList<int>{12, 34}));
    s.Registrar(0);
    s.Registrar(999999);
    s.Registrar(12);
    EXPECT_EQ(s.Recentes(), (QList<int>{34, 12}));
    s.Descartar(34);
    s.Descartar(5);
    EXPECT_EQ(s.Recentes(), QList<int>{12});
}

// The drawn number given back and the program's own recorded in its place, in one write: the list
// ends as after Descartar and Registrar, a number out of range on either side left out.
TEST(SessoesRecentes, TrocaDoSorteadoPeloDoPrograma)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("s.txt"));
    TSessoesRecentes s(arquivo);
    const int sorteado = s.Sortear();
    s.Registrar(sorteado == 7 ? 8 : 7);
    const QList<int> antes = s.Recentes();
    s.Trocar(sorteado, 4242);
    QList<int> esperada = antes;
    esperada.removeAll(sorteado);
    esperada << 4242;
    EXPECT_EQ(s.Recentes(), esperada);
    s.Trocar(4242, 0);
    esperada.removeAll(4242);
    EXPECT_EQ(s.Recentes(), esperada);
    s.Trocar(999999, 55);
    esperada << 55;
    EXPECT_EQ(s.Recentes(), esperada);
    // Given back with nothing in its place.
    s.Trocar(55, -3);
    esperada.removeAll(55);
    EXPECT_EQ(s.Recentes(), esperada);
}

// A draw the program replaces, in one write: the list ends as after Sortear and Trocar (the number
// used recorded, the drawn one only when kept, one out of range not at all), and a draw whose
// replacement failed keeps the drawn number as Sortear would.
TEST(SessoesRecentes, SorteioQueOProgramaSubstitui)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("s.txt"));
    TSessoesRecentes s(arquivo);
    s.Registrar(7);
    struct Caso {
        int doPrograma;  // 0: keeps the drawn number
        int esperado;    // 0: the drawn number
        bool registra;
    } casos[] = {{4242, 4242, true}, {0, 0, true}, {7, 7, true}, {-3, -3, false}, {999999, 999999, false}};
    for (const Caso& caso : casos) {
        const QList<int> antes = s.Recentes();
        int sorteado = 0;
        const int n = s.Sortear([&](int& numero) {
            sorteado = numero;
            EXPECT_FALSE(antes.contains(numero));
            if (caso.doPrograma != 0)
                numero = caso.doPrograma;
        });
        EXPECT_EQ(n, caso.esperado ? caso.esperado : sorteado) << caso.doPrograma;
        QList<int> esperada = antes;
        if (caso.registra) {
            esperada.removeAll(n);
            esperada << n;
        }
        EXPECT_EQ(s.Recentes(), esperada) << caso.doPrograma;
    }
    const QList<int> antes = s.Recentes();
    int sorteado = 0;
    EXPECT_THROW(s.Sortear([&](int& numero) {
        sorteado = numero;
        throw std::runtime_error("sem banco");
    }),
                 std::runtime_error);
    EXPECT_EQ(s.Recentes(), antes + QList<int>{sorteado});
}

TEST(SessoesRecentes, PastaSemEscritaAindaSorteia)
{
    const QString arquivo = QStringLiteral("/proc/nao-existe/SessoesRecentes.txt");
    QSet<int> vistos;
    for (int i = 0; i < 100; ++i) {
        const int n = TSessoesRecentes(arquivo).Sortear();
        ASSERT_GE(n, 1);
        ASSERT_FALSE(vistos.contains(n));
        vistos.insert(n);
    }
}

// Two processes of the terminal draw fifty numbers each at the same time: the hundred end up in the
// list, all different (an unlocked read-and-write would drop some of them).
TEST(SessoesRecentes, DoisProcessosAoMesmoTempo)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("SessoesRecentes.txt"));
    int canal[2];
    ASSERT_EQ(::pipe(canal), 0);
    pid_t filhos[2];
    for (pid_t& filho : filhos) {
        filho = ::fork();
        ASSERT_GE(filho, 0);
        if (filho == 0) {
            ::close(canal[1]);
            char c;
            // Both start together, when the parent closes the pipe.
            while (::read(canal[0], &c, 1) > 0) {
            }
            for (int i = 0; i < 50; ++i)
                TSessoesRecentes(arquivo).Sortear();
            ::_exit(0);
        }
    }
    ::close(canal[0]);
    ::close(canal[1]);
    for (pid_t filho : filhos) {
        int estado = 0;
        ASSERT_EQ(::waitpid(filho, &estado, 0), filho);
        EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0);
    }
    const QList<int> lista = TSessoesRecentes(arquivo).Recentes();
    EXPECT_EQ(lista.size(), 100);
    EXPECT_EQ(QSet<int>(lista.cbegin(), lista.cend()).size(), 100);
}
