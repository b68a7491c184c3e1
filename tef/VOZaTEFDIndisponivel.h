#pragma once
// The managers whose clients speak a library or a socket of their own (Banese, TicketCar, Cappta,
// CliSiTef, V&SPague, DTEF): until each comes, its client holds its type and its name, and every
// operation raises "Gerenciador Padrão <name> não disponível nesta versão.".
#include "VOZaTEFDClass.h"

class TVOZaTEFDIndisponivel : public TVOZaTEFDClass {
    Q_OBJECT
public:
    TVOZaTEFDIndisponivel(QObject* AOwner, TVOZaTEFDTipo ATipo, const QString& ANome);

    void Inicializar() override;
    void AtivarGP() override;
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
    // Nothing of these managers is ever pending: there is nothing to recover.
    void VerificarTransacoesPendentesClass(bool AVerificarCupom) override;
    void CancelarTransacoesPendentesClass() override;

private:
    [[noreturn]] void Recusar() const;
};
