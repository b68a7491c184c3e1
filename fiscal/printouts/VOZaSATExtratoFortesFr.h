#pragma once
// The report form of the CF-e receipt: made for one print run and dropped at its end. It lays the
// sale receipt (full or summary) out as the report rlVenda and the cancellation receipt as
// rlCancelamento, decides which bands show, and sends the report to its output.
#include "VOZaSATExtratoFortes.h"

#include <Relatorio.h>

#include <QFont>
#include <QImage>
#include <QString>
#include <QStringList>

class TVOZaSATExtratoFortesFr {
public:
    explicit TVOZaSATExtratoFortesFr(TVOZaSATExtratoFortes& AOwner);

    // Filled by Executar, the one this run's layout asks for.
    plat::TRelatorio rlVenda;
    plat::TRelatorio rlCancelamento;

    // The receipt of the owner's current layout and documents, to the printer, the preview or a
    // file. Building and laying the report out is its preparing: an export that cannot be prepared
    // raises EVOZaDFeException "Erro ao gerar PDF. " + the cause and writes nothing.
    void Executar();

    // "CFe: " or "CFeCan: " and the key in groups of four: the job's and the file's title.
    QString Titulo() const;
    // The file an export writes: NomeDocumento, else the title's letters and digits, in PathPDF
    // when it names no folder, with the filter's extension.
    QString ArquivoExportacao() const;

    void MontarVenda();
    void MontarCancelamento();

private:
    TVOZaSATExtratoFortes& fVOZaSATExtrato;
    // The item, payment and fiscal note being laid out.
    int fNumItem = 0;
    int fNumPagto = 0;
    int fNumObs = 0;
    QStringList fObsFisco;
    bool fResumido = false;
    QImage fLogo;
    bool fTemLogo = false;

    bool Cancelamento() const;
    // The cancellation of a sale whose document could not be found: it has no key.
    bool SemVenda() const;
    bool Homologacao() const;
    void NovoRelatorio(plat::TRelatorio& r) const;
    // Report units (1/96 inch) inside the margins.
    double LarguraBanda() const;

    template <typename Emitente>
    void Cabecalho(plat::TRelatorio& r, const Emitente& emit, const QString& numero, bool cancelamento) const;
    void Teste(plat::TRelatorio& r) const;
    void Consumidor(plat::TRelatorio& r, const QString& CNPJCPF, const QString& xNome) const;
    void Itens(plat::TRelatorio& r);
    void Totais(plat::TRelatorio& r) const;
    void Pagamentos(plat::TRelatorio& r);
    void ObservacoesFisco(plat::TRelatorio& r);
    void Entrega(plat::TRelatorio& r) const;
    void ObservacoesContribuinte(plat::TRelatorio& r) const;
    // The SAT number and time, the key, its barcodes and the QR code with the lateral texts of one
    // document.
    struct TDocumentoRodape {
        QString ID;
        int nserieSAT = 0;
        QDate dEmi;
        QTime hEmi;
        plat::Decimal vCFe;
        QString CNPJCPF;
        QString assinaturaQRCODE;
        QStringList consumidor;  // title and text beside the code, when any
        bool mensagens = false;  // MsgAppQRCode and the taxes note beside the code
        bool notaTributos = false;
    };
    void Chave(plat::TRelatorio& r, const TDocumentoRodape& d) const;
    void Fim(plat::TRelatorio& r) const;
    QStringList ConsumidorLateral() const;
    QString TextoConsumidor() const;
};
