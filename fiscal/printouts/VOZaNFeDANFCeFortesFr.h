#pragma once
// The report form of the NFC-e receipt: made for one print run and dropped at its end. It lays the
// sale receipt (full or short) and the cancellation receipt out as report bands, decides which
// bands show, and sends the report to its output.
#include "VOZaNFeDANFCeFortes.h"

#include <Relatorio.h>

#include <QImage>
#include <QString>

class TVOZaNFe;

class TVOZaNFeDANFCeFortesFr {
public:
    TVOZaNFeDANFCeFortesFr(TVOZaNFeDANFCeFortes& owner, const TNFe& nfe);

    bool Resumido = false;
    TVOZaNFeDANFCeFiltro Filtro = fiNenhum;

    // The job's title: NomeDocumento, else the key's digits + "-cancelado" for the cancellation
    // receipt + "-nfe.xml".
    QString TituloTrabalho(bool cancelamento) const;
    // The reports as they print.
    plat::TRelatorio MontarVenda() const;
    plat::TRelatorio MontarCancelamento() const;

    // Prints, previews or writes the PDF; the PDF file written, else empty.
    QString Executar(bool cancelamento);

    // What the QR code holds: the note's own qrCode, else the one the component builds.
    QString ConteudoQRCode() const;
    // The consultation address printed above the key.
    QString UrlConsulta() const;

private:
    TVOZaNFeDANFCeFortes& m_owner;
    const TNFe& m_nfe;

    TVOZaNFe* Componente() const;
    plat::TPaginaRelatorio Pagina() const;
    // The width inside the margins, in report units.
    double LarguraBanda() const;
    plat::TRelatorio NovoRelatorio(bool cancelamento) const;

    QString LinhaEndereco() const;
    QString LinhaEnderecoConsumidor() const;
    QString IdentificacaoConsumidor(bool cancelamento) const;
    QString DataHora(const QDateTime& momento) const;
    QString ChaveDigitos() const;
    QImage ImagemQRCode() const;
    bool Homologacao() const;
    bool Contingencia() const;
    bool SemProtocolo() const;
    QString LinhaTributos() const;

    void CabecalhoVenda(plat::TRelatorio& r) const;
    void Itens(plat::TRelatorio& r) const;
    void Totais(plat::TRelatorio& r) const;
    void Chave(plat::TRelatorio& r, double recuo) const;
    void ConsumidorEQRCode(plat::TRelatorio& r) const;
    void Rodape(plat::TRelatorio& r) const;
};
