/*
 * Binds the entry points of the manager's library, settles what an earlier run left behind and
 * refuses the payment and administrative operations. Inicializar binds first, hands the leftovers
 * to the base class next and marks the client as initialised last. The names of the exchange files
 * are left empty, so the base class's file steps have nothing to delete or read here.
 * VerificaAtivo is empty, so checking for an active manager starts no exchange.
 */
#include "VOZaTEFDCappta.h"

#include <QDir>

TVOZaTEFDCappta::TVOZaTEFDCappta(QObject* AOwner) : TVOZaTEFDClass(AOwner, TVOZaTEFDTipo::gpCappta)
{
    SetName(QStringLiteral("Cappta"));
    m_arqReq.clear();
    m_arqTmp.clear();
    m_arqResp.clear();
    m_arqSTS.clear();
    m_gpExeName.clear();
}

QString TVOZaTEFDCappta::ArquivoBiblioteca() const
{
    const QString nome = QString::fromLatin1(NomeBiblioteca);
    if (m_pathDLL.isEmpty())
        return nome;
    // A folder may be given with or without its closing slash: "/opt/tef" and "/opt/tef/" both
    // give "/opt/tef/Cappta.Gp.Api.Com.dll".
    return m_pathDLL.endsWith(QLatin1Char('/')) ? m_pathDLL + nome : m_pathDLL + QLatin1Char('/') + nome;
}

void TVOZaTEFDCappta::CarregarFuncoes()
{
    // A relative folder would be looked up from wherever the program happens to run.
    if (!m_pathDLL.isEmpty() && !QDir::isAbsolutePath(m_pathDLL))
        throw EVOZaTEFDErro(QStringLiteral("A pasta da biblioteca Cappta deve ser um caminho absoluto: ") + m_pathDLL);
    // Entry points already bound are skipped, so a call after a failure resumes at the one that
    // was missing. The error names the first entry point that could not be bound.
    for (size_t i = 0; i < NomesFuncoes.size(); ++i) {
        if (m_funcoes[i])
            continue;
        if (!m_biblioteca.Carregada())
            m_biblioteca.Carregar(ArquivoBiblioteca());
        m_funcoes[i] = m_biblioteca.Carregada() ? m_biblioteca.Procurar(NomesFuncoes[i]) : nullptr;
        if (!m_funcoes[i])
            throw EVOZaTEFDErro(QStringLiteral("Erro ao carregar a função:") + QString::fromLatin1(NomesFuncoes[i]) +
                                QStringLiteral(" de: ") + QString::fromLatin1(NomeBiblioteca));
    }
}

void TVOZaTEFDCappta::Inicializar()
{
    if (Inicializado())
        return;
    CarregarFuncoes();
    GravaLog(Name() + QStringLiteral(" Inicializado Cappta"));
    VerificarTransacoesPendentesClass(true);
    // Marked last: an exception while binding or settling leaves the client uninitialised, and the
    // next call goes through all the steps again.
    MarcarInicializado(true);
}

void TVOZaTEFDCappta::DesInicializar()
{
    m_biblioteca.Liberar();
    // The pointers lead into the library just released; emptied, they make the next Inicializar
    // load it and bind again.
    m_funcoes.fill(nullptr);
    TVOZaTEFDClass::DesInicializar();
}

void TVOZaTEFDCappta::AtivarGP()
{
    throw EVOZaTEFDErro(QStringLiteral("Cappta não pode ser ativado localmente"));
}

void TVOZaTEFDCappta::VerificaAtivo() {}

void TVOZaTEFDCappta::NaoSuportada() const
{
    throw EVOZaTEFDErro(QStringLiteral("Operação não suportada por este gerenciador"));
}

void TVOZaTEFDCappta::ATV() { NaoSuportada(); }
bool TVOZaTEFDCappta::ADM() { NaoSuportada(); }
bool TVOZaTEFDCappta::CRT(const plat::Decimal&, const QString&, const QString&, int) { NaoSuportada(); }
bool TVOZaTEFDCappta::CDP(const QString&, QString&) { NaoSuportada(); }
bool TVOZaTEFDCappta::CHQ(const plat::Decimal&, const QString&, const QString&, const QString&, QChar, const QString&,
                          const QDate&, const QString&, const QString&, const QString&, const QString&, const QString&,
                          const QString&, const QString&, const QString&)
{
    NaoSuportada();
}
void TVOZaTEFDCappta::NCN() { NaoSuportada(); }
void TVOZaTEFDCappta::NCN(const QString&, const QString&, const QString&, const plat::Decimal&, const QString&)
{
    NaoSuportada();
}
void TVOZaTEFDCappta::CNF() { NaoSuportada(); }
void TVOZaTEFDCappta::CNF(const QString&, const QString&, const QString&, const QString&) { NaoSuportada(); }
bool TVOZaTEFDCappta::CNC() { NaoSuportada(); }
bool TVOZaTEFDCappta::CNC(const QString&, const QString&, const QDateTime&, const plat::Decimal&) { NaoSuportada(); }
bool TVOZaTEFDCappta::PRE(const plat::Decimal&, const QString&, int) { NaoSuportada(); }
