#pragma once
// The Cappta manager's client: it reaches the manager through the maker's library
// "Cappta.Gp.Api.Com.dll" (a Linux build of it under that name), whose nine entry points it binds at
// initialisation and releases at de-initialisation. Payments and administrative functions are not
// served: each raises "Operação não suportada por este gerenciador".
#include "VOZaTEFDClass.h"

#include <BibliotecaDinamica.h>

#include <array>

class TVOZaTEFDCappta : public TVOZaTEFDClass {
    Q_OBJECT
public:
    static constexpr const char* NomeBiblioteca = "Cappta.Gp.Api.Com.dll";
    // The entry points in binding order.
    static constexpr std::array<const char*, 9> NomesFuncoes = {
        "AutenticarPdv", "CancelarPagamento", "ConfirmarPagamentos", "DesfazerPagamentos", "EnviarParametro",
        "IniciarMultiCartoes", "PagamentoDebito", "ReimprimirCupom", "ReimprimirUltimoCupom"};

    explicit TVOZaTEFDCappta(QObject* AOwner);

    // The library's folder; empty = the loader's search path. A set folder must be absolute.
    QString PathDLL() const { return m_pathDLL; }
    void SetPathDLL(const QString& v) { m_pathDLL = v.trimmed(); }
    // The file the library is (or would be) loaded from.
    QString ArquivoBiblioteca() const;
    bool FuncaoCarregada(int i) const { return m_funcoes.at(size_t(i)) != nullptr; }

    void Inicializar() override;
    void DesInicializar() override;
    void AtivarGP() override;
    void VerificaAtivo() override;
    void ATV() override;
    bool ADM() override;
    bool CRT(const plat::Decimal& AValor, const QString& AIndiceFPG_ECF, const QString& ADocumentoVinculado = QString(),
             int AMoeda = 0) override;
    bool CDP(const QString& AEntidadeCliente, QString& AResposta) override;
    bool CHQ(const plat::Decimal& AValor, const QString& AIndiceFPG_ECF, const QString& ADocumentoVinculado,
             const QString& ACMC7, QChar ATipoPessoa, const QString& ADocumentoPessoa, const QDate& ADataCheque,
             const QString& ABanco, const QString& AAgencia, const QString& AAgenciaDC, const QString& AConta,
             const QString& AContaDC, const QString& ACheque, const QString& AChequeDC,
             const QString& ACompensacao) override;
    void NCN() override;
    void NCN(const QString& ARede, const QString& ANSU, const QString& AFinalizacao, const plat::Decimal& AValor,
             const QString& ADocumentoVinculado) override;
    void CNF() override;
    void CNF(const QString& ARede, const QString& ANSU, const QString& AFinalizacao,
             const QString& ADocumentoVinculado) override;
    bool CNC() override;
    bool CNC(const QString& ARede, const QString& ANSU, const QDateTime& ADataHoraTransacao,
             const plat::Decimal& AValor) override;
    bool PRE(const plat::Decimal& AValor, const QString& ADocumentoVinculado = QString(), int AMoeda = 0) override;

private:
    void CarregarFuncoes();
    [[noreturn]] void NaoSuportada() const;

    QString m_pathDLL;
    plat::BibliotecaDinamica m_biblioteca;
    std::array<void*, 9> m_funcoes{};
};
