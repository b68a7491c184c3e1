#pragma once
// Session numbers of this terminal's SAT and MF-e commands. Devices and the Integrador keep answers
// by session, so a number that comes round again could fetch an old answer: a drawn number is never
// 0 nor one of the last numbers this terminal used. Those are kept in a small file in the program
// folder, shared by every process of the terminal: a draw holds a lock on it (two programs drawing at
// once never get one number) and writes the list whole through a temporary file renamed over the
// old one, so a killed program leaves either list, never half of one.
#include <QList>
#include <QString>
#include <functional>

class TSessoesRecentes {
public:
    static constexpr int kMinimo = 1;
    static constexpr int kMaximo = 999998;
    // How many of the last numbers are never drawn again.
    static constexpr int kGuardados = 100;

    // The file in the program folder ("SessoesRecentes.txt"); another file for tests.
    explicit TSessoesRecentes(const QString& arquivo = QString());

    // A number from 1 to 999998 not among the last ones used, recorded as used. When the file cannot
    // be read or written the number is still drawn, kept out of this process's own last numbers.
    int Sortear();
    // A draw the caller may replace: `dar` gets the number drawn and leaves it or puts the one to
    // use in its place, which comes back. Under the locks, so no other draw of the terminal gets
    // either meanwhile, and with one write of the list, as Sortear then Trocar would leave it: the
    // number used recorded (the drawn one only when kept; one out of 1..999998 not at all). When
    // `dar` raises, the drawn number is recorded as Sortear would have, and the error goes on.
    // `dar` must not draw a number itself.
    int Sortear(const std::function<void(int&)>& dar);
    // Records a number used that was not drawn here (one handed over by the program), so it is not
    // drawn soon after; numbers outside 1..999998 are ignored.
    void Registrar(int numero);
    // Gives back a number drawn and then not used (another took its place), so that it does not
    // take a place among the last ones.
    void Descartar(int numero);
    // Both at once, with one write of the list: `sorteado` given back and `numero`, used in its
    // place, recorded (each ignored outside 1..999998).
    void Trocar(int sorteado, int numero);
    // The numbers kept, oldest first.
    QList<int> Recentes() const;

    QString Arquivo() const { return m_arquivo; }
    static QString ArquivoPadrao();

private:
    // Under the locks, `tirado` (when not 0) leaves the list, then `numero` goes to its end (a new
    // draw when 0, nothing when negative); the list is written once. The number put comes back.
    // With `dar`, a draw is handed to it before the list is written (see Sortear).
    int Atualizar(int numero, int tirado = 0, const std::function<void(int&)>& dar = {});
    QString m_arquivo;
};

// A session number drawn through the program folder's list (TSessoesRecentes().Sortear()).
int SortearNumeroSessao();
