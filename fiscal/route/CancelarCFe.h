#pragma once
// The CF-e cancellation request builder: the sale's authorised key and emission moment written as the
// route's cancellation request, handed to TNotaFiscal::Transmitir and its answer read back; a
// cancelled CF-e is held by the builder's own SAT component for its receipt, printed as a step of its
// own after the sale has been written back.
#include "NotaFiscal.h"
#include "ObjetoJSON.h"

#include <QDateTime>
#include <QString>
#include <memory>

class TVOZaSAT;
class TVOZaSATExtratoFortes;
class TVOZaSATExtratoESCPOS;

class CancelarCFe {
public:
    // Raises when the POS printer cannot be started.
    CancelarCFe();
    ~CancelarCFe();
    CancelarCFe(const CancelarCFe&) = delete;
    CancelarCFe& operator=(const CancelarCFe&) = delete;

    void clear();
    // An empty Dest_CNPJCPF leaves the one held.
    bool addGeral(int numCaixa, const QString& ambiente, const QString& Emit_CNPJ, const QDateTime& DataHoraEmissao,
                  const QString& ChaveAut, const QString& Dest_CNPJCPF);
    void gerarJson();
    const TObjetoJSON& Json() const { return *objJson; }

    // True for a cancelled CF-e (7000), then held with its sale (when the sale's file was found) for
    // the receipt; false for any other answer.
    bool transmitir(int& numeroSessao, int& codigoRetorno, QString& Mensagem, QString& Chave, QString& serieSAT);
    void Imprimir();
    void PrepararImpressao();

    // Told the cancellation command's session before the device gets the command.
    TObservadorSessaoSAT observador;

    TVOZaSAT& VOZaSAT() const { return *FVozaSAT; }
    TVOZaSATExtratoFortes& Extrato() const { return *FExtrato; }
    TVOZaSATExtratoESCPOS& ExtratoPOS() const { return *FExtratoPOS; }

private:
    std::unique_ptr<TObjetoJSON> objJson;
    std::unique_ptr<TVOZaSAT> FVozaSAT;
    std::unique_ptr<TVOZaSATExtratoFortes> FExtrato;
    std::unique_ptr<TVOZaSATExtratoESCPOS> FExtratoPOS;
    QString Ambiente = QStringLiteral("H");
    int NumeroCaixa = 0;
    QString Emit_CNPJ;
    QString DataHoraEmissao;
    QString ChaveAut;
    QString Dest_CNPJCPF;
};
