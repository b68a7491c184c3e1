#pragma once
// The journal copy: an on-screen mirror of what the component prints. Each document step the
// component reports becomes blocks of text, HTML fragments or plain lines of a fixed width, handed
// to an attached memo (the screen library's adapter) and/or to the component's
// OnBobinaAdicionaLinhas. Without either the journal is not in use and the component calls nothing
// here, so none of the readings made only for the journal reaches the printer.
//
// The layout (header, item header, footer, item mask, width, HTML options) is an INI text kept in
// MemoParams and read in memory; no file is read or written.
//
// Values taken from data (item lines, payment-method and voucher descriptions, observations) go into
// the blocks as data: in HTML "&", "<" and ">" are escaped, and in plain text a "<" or ">" of theirs is
// never taken for a tag. The layout's own lines keep their markup.
#include "VOZaECFBobina.h"

#include <QMetaObject>
#include <QObject>
#include <QStringList>

#include <functional>

class TVOZaECF;

// The control that shows the journal: each block arrives as one entry.
class TVOZaECFMemoBobina : public QObject {
public:
    using QObject::QObject;
    // Bloco is an HTML fragment when HTML is true, else plain lines separated by CR LF.
    virtual void AdicionaBloco(const QString& Bloco, bool HTML) = 0;
};

using TVOZaECFOnBobinaAdicionaLinhas = std::function<void(const QString& Linhas, const QString& Operacao)>;

// The layout a journal starts with, line by line.
QStringList MemoParamsPadrao();

class TVOZaECFMemo : public IVOZaECFBobina {
public:
    explicit TVOZaECFMemo(TVOZaECF& ECF);
    ~TVOZaECFMemo() override;

    bool EmUso() const override;

    // The memo is not owned; freed, it is forgotten.
    TVOZaECFMemoBobina* Memo() const { return fsMemo; }
    void SetMemo(TVOZaECFMemoBobina* AMemo);
    QStringList Params() const { return fsParams; }
    void SetParams(const QStringList& AParams) { fsParams = AParams; }
    // Reads the layout from Params: absent values keep the current ones.
    void LeParams();

    int Colunas() const { return fsColunas; }
    bool HTML() const { return fsHTML; }
    QString MascaraItens() const { return fsMascItens; }
    QString Cabecalho() const { return fsCabecalho; }
    QString CabecalhoItens() const { return fsCabItens; }
    QString Rodape() const { return fsRodape; }

    // A block through the journal's rendering: line breaks, <code> tags, HTML or text, the font.
    void AdicionaLinhas(const QString& Texto);

    void AbreCupom(const QString& CPF_CNPJ) override;
    void AbreBilhetePassagem() override;
    void VendeItem(const TVOZaECFBobinaItem& Item) override;
    void DescontoAcrescimoItemAnterior(const plat::Decimal& Valor, const QString& DescontoAcrescimo) override;
    void CancelaItemVendido(int NumItem) override;
    void CancelaItemVendidoParcial(int NumItem) override;
    void Subtotaliza(const plat::Decimal& D) override;
    void EfetuaPagamento(const QString& DescricaoFormaPagto, const plat::Decimal& Valor,
                         const QString& Observacao) override;
    void ConsumidorRodape(const QString& Texto) override;
    void FechaCupom(const QString& Observacao) override;
    void CancelaCupom(TVOZaECFEstado EstadoAnterior, const plat::Decimal& Subtotal, const QString& COO,
                      const plat::Decimal& Valor) override;
    void AbreNaoFiscal(const QString& CPF_CNPJ) override;
    void RegistraItemNaoFiscal(const QString& DescricaoCNF, const plat::Decimal& Valor, const QString& Obs) override;
    void CancelaItemNaoFiscal(int NumItem) override;
    void FechaNaoFiscal(const QString& Observacao) override;
    void CancelaNaoFiscal(TVOZaECFEstado EstadoAnterior, const QString& COO, const plat::Decimal& Valor) override;
    void EstornaCCD(int NumeroAntes, int Quantidade) override;
    void InicioDocumento(const QString& Operacao, const QString& Titulo) override;
    void Linhas(const QString& Operacao, const QString& Texto) override;
    void Rodape(const QString& Operacao) override;
    void PulaLinhas(int NumLinhas) override;

private:
    // A receipt of the journal's own starts: the layout read again, the header, the counters at 0.
    void Inicio();
    void Titulo(const QString& Texto);
    void Consumidor(const QString& CPF_CNPJ);
    // What a cancelled closed document shows: its number and value, then the footer.
    void CanceladoFechado(const QString& RotuloCOO, const QString& COO, const plat::Decimal& Valor);
    // A value from data, made safe for the block it goes into.
    QString Dado(const QString& Valor) const;
    QString CodeTags(const QString& Texto);
    QString LinhaTexto(QString Linha) const;

    TVOZaECF& fsECF;
    TVOZaECFMemoBobina* fsMemo = nullptr;
    QMetaObject::Connection fsMemoDestruido;
    QStringList fsParams;
    QString fsMemoOperacao;
    int fsColunas = 48;
    bool fsHTML = true;
    int fsHTMLTitleSize = 2;
    QString fsHTMLFont;
    QString fsCabecalho, fsCabItens, fsRodape;
    QString fsMascItens;
};
