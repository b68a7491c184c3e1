#pragma once
// Document numbers with check digits (CPF, CNPJ, CAEPF, state registrations, CEP, PIS, GTIN and
// others): the validator component, the weighted-sum engine most rules use, and the free routines
// through which the rest of the system checks and shows them. An invalid number is a Portuguese
// message, empty when the number is valid; only RaiseExcept turns it into an error.
#include "VOZaComponent.h"

#include <QString>
#include <functional>
#include <memory>

// The stored number of a kind is its position here.
enum TVOZaValTipoDocto : int {
    docCPF,
    docCNPJ,
    docUF,
    docInscEst,
    docNumCheque,
    docPIS,
    docCEP,
    docCartaoCredito,
    docSuframa,
    docGTIN,
    docRenavam,
    docEmail,
    docCNH,
    docPrefixoGTIN,
    docCAEPF,
    docPlacaMercosul
};

enum TVOZaCalcDigFormula : int { frModulo11, frModulo10PIS, frModulo10 };

// Weighted sum of a digit string, weighed from its rightmost character, and the check digit of one
// of three formulas.
class TVOZaCalcDigito {
public:
    QString Documento;             // the body, without the check digit
    int MultiplicadorInicial = 2;  // weight of the rightmost character
    int MultiplicadorFinal = 9;    // last weight of the cycle (below the first: the weights go down)
    int MultiplicadorAtual = 0;    // starting weight, when it lies within the cycle
    TVOZaCalcDigFormula FormulaDigito = frModulo11;

    void Calcular();
    // Weights 2 to 9 repeating, modulo 11.
    void CalculoPadrao();

    int SomaDigitos() const { return m_somaDigitos; }
    int ModuloFinal() const { return m_moduloFinal; }
    int DigitoFinal() const { return m_digitoFinal; }

private:
    int m_somaDigitos = 0;
    int m_moduloFinal = 0;
    int m_digitoFinal = 0;
};

using TVOZaValidadorMsg = std::function<void(const QString& Mensagem)>;

class TVOZaValidador : public TVOZaComponent {
    Q_OBJECT
public:
    explicit TVOZaValidador(QObject* AOwner = nullptr);
    ~TVOZaValidador() override;

    TVOZaValTipoDocto TipoDocto() const { return m_tipoDocto; }
    void SetTipoDocto(TVOZaValTipoDocto AValue) { m_tipoDocto = AValue; }

    // A new number forgets the last result: MsgErro says that Validar was not called yet.
    QString Documento() const { return m_documento; }
    void SetDocumento(const QString& AValue);
    // The UF of a state registration or of a CEP.
    QString Complemento() const { return m_complemento; }
    void SetComplemento(const QString& AValue) { m_complemento = AValue; }

    bool ExibeDigitoCorreto() const { return m_exibeDigitoCorreto; }
    void SetExibeDigitoCorreto(bool AValue) { m_exibeDigitoCorreto = AValue; }
    QString IgnorarChar() const { return m_ignorarChar; }
    void SetIgnorarChar(const QString& AValue) { m_ignorarChar = AValue; }
    bool AjustarTamanho() const { return m_ajustarTamanho; }
    void SetAjustarTamanho(bool AValue) { m_ajustarTamanho = AValue; }
    bool PermiteVazio() const { return m_permiteVazio; }
    void SetPermiteVazio(bool AValue) { m_permiteVazio = AValue; }
    bool RaiseExcept() const { return m_raiseExcept; }
    void SetRaiseExcept(bool AValue) { m_raiseExcept = AValue; }

    // Called with the message of every failed validation.
    TVOZaValidadorMsg OnMsgErro;

    QString DoctoValidado() const { return m_doctoValidado; }
    QString MsgErro() const { return m_msgErro; }
    QString DigitoCalculado() const { return m_digitoCalculado; }
    TVOZaCalcDigito* Modulo() const { return m_modulo.get(); }

    // True when Documento is a valid number of TipoDocto; raises plat::Erro with RaiseExcept.
    bool Validar();
    // The cleaned number in its kind's layout, unchecked.
    QString Formatar() const;

private:
    QString limpar(const QString& texto) const;
    void ajustarTamanho(int tamanho);
    void sufixo(const QString& texto);

    void validarCPF();
    void validarCNPJ(const QString& nome);
    void validarUF();
    void validarInscEst();
    void validarNumCheque();
    void validarPIS();
    void validarCEP();
    void validarCartaoCredito();
    void validarSuframa();
    void validarGTIN();
    void validarRenavam();
    void validarEmail();
    void validarCNH();
    void validarPrefixoGTIN();
    void validarPlaca();

    TVOZaValTipoDocto m_tipoDocto = docCPF;
    QString m_documento;
    QString m_complemento;
    bool m_exibeDigitoCorreto = false;
    QString m_ignorarChar = QStringLiteral("./-");
    bool m_ajustarTamanho = false;
    bool m_permiteVazio = false;
    bool m_raiseExcept = false;
    QString m_doctoValidado;
    QString m_msgErro;
    QString m_digitoCalculado;
    std::unique_ptr<TVOZaCalcDigito> m_modulo;
};

// One validator per call, neither raising nor accepting an empty number: the message, empty when
// the number is valid.
QString ValidarDocumento(TVOZaValTipoDocto TipoDocto, const QString& Documento, const QString& Complemento = {});
QString ValidarCPF(const QString& Documento);
QString ValidarCNPJ(const QString& Documento);
// As a CNPJ when the number holds more than 11 digits, else as a CPF.
QString ValidarCNPJouCPF(const QString& Documento);
QString ValidarIE(const QString& InscricaoEstadual, const QString& UF);
QString ValidarGTIN(const QString& GTIN);
QString ValidarPrefixoGTIN(const QString& GTIN);

// The modulo-11 check digit of Documento, weighed from the right from MultIni up to MultFim and
// round again.
QString CalcularDigitoModulo11(const QString& Documento, int MultIni, int MultFim);
// The GS1 check digit of a GTIN's body (all digits but the check digit).
QString CalcularDigitoGTIN(const QString& CodigoGTIN);

// Display layouts. They never fail and check nothing: a number of another length is padded or cut.
QString FormatarCPF(const QString& AValue);
QString FormatarCNPJ(const QString& AValue);
QString FormatarCAEPF(const QString& AValue);
QString FormatarCNPJouCPF(const QString& AValue);
QString FormatarPIS(const QString& AValue);
QString FormatarCheque(const QString& AValue);
QString FormatarCEP(const QString& AValue);
QString FormatarCEPInteiro(int AValue);
QString FormatarSUFRAMA(const QString& AValue);
QString FormatarPlaca(const QString& AValue);
QString FormatarIE(const QString& AValue, const QString& UF);
// The mask FormatarIE fills for this registration and UF.
QString MascaraIE(const QString& AValue, const QString& UF);
QString FormatarFone(const QString& AValue, const QString& DDDPadrao = {});
// Each "*" of the mask, from the right, takes the value's next character from its end ("0" once the
// value is used up); other mask characters are copied.
QString AplicarMascara(const QString& AValue, const QString& Mascara);
