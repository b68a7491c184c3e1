#pragma once
// The other checkout-scale models: one driver each, overriding only where its model asks, reads or
// reads its reply differently from the base driver (see VOZaBALClass.h).
#include "VOZaBALClass.h"

// ENQ without discarding what is pending; the second line of the reply, its length telling the
// divisor.
class TVOZaBALToledo2090 : public TVOZaBALClass {
public:
    explicit TVOZaBALToledo2090(TVOZaBAL* AOwner);
    void SolicitarPeso() override;
    plat::Decimal InterpretarRepostaPeso(const QByteArray& aResposta) override;
};

// Five readings after one request; stable only when the last three agree.
class TVOZaBALToledo2180 : public TVOZaBALClass {
public:
    explicit TVOZaBALToledo2180(TVOZaBAL* AOwner);
    void LeSerial(int MillisecTimeOut) override;
    plat::Decimal InterpretarRepostaPeso(const QByteArray& aResposta) override;
};

class TVOZaBALUrano : public TVOZaBALClass {
public:
    explicit TVOZaBALUrano(TVOZaBAL* AOwner);
    plat::Decimal LePeso(int MillisecTimeOut) override;
    plat::Decimal InterpretarRepostaPeso(const QByteArray& aResposta) override;
};

// Net, tare and gross in each reading; four readings, stable when the last three agree.
class TVOZaBALLucasTec : public TVOZaBALClass {
public:
    explicit TVOZaBALLucasTec(TVOZaBAL* AOwner);
    void LeSerial(int MillisecTimeOut) override;
    plat::Decimal InterpretarRepostaPeso(const QByteArray& aResposta) override;

protected:
    QByteArray SeparadorLogResultado() const override { return " , Resposta: "; }
};

class TVOZaBALMagna : public TVOZaBALClass {
public:
    explicit TVOZaBALMagna(TVOZaBAL* AOwner);
    void SolicitarPeso() override;
    plat::Decimal InterpretarRepostaPeso(const QByteArray& aResposta) override;
};

class TVOZaBALDigitron : public TVOZaBALClass {
public:
    explicit TVOZaBALDigitron(TVOZaBAL* AOwner);
    plat::Decimal InterpretarRepostaPeso(const QByteArray& aResposta) override;
};

// Its status byte may switch integer weights to hundredths for the scale's life.
class TVOZaBALMagellan : public TVOZaBALClass {
public:
    explicit TVOZaBALMagellan(TVOZaBAL* AOwner);
    void SolicitarPeso() override;
    plat::Decimal InterpretarRepostaPeso(const QByteArray& aResposta) override;
    int Divisor() const { return fpDivisor; }

private:
    int fpDivisor = 1000;
};

class TVOZaBALUranoPOP : public TVOZaBALClass {
public:
    explicit TVOZaBALUranoPOP(TVOZaBAL* AOwner);
    plat::Decimal LePeso(int MillisecTimeOut) override;
    plat::Decimal InterpretarRepostaPeso(const QByteArray& aResposta) override;
};

// Sends on its own: nothing is asked, one packet read. With Debug on the reply comes from
// "LiderDebug.txt" of the current folder instead of the port (a missing file reads as -9).
class TVOZaBALLider : public TVOZaBALClass {
public:
    explicit TVOZaBALLider(TVOZaBAL* AOwner);
    plat::Decimal LePeso(int MillisecTimeOut) override;
    void LeSerial(int MillisecTimeOut) override;
    plat::Decimal InterpretarRepostaPeso(const QByteArray& aResposta) override;
    bool Debug = false;

protected:
    QByteArray SeparadorLogResultado() const override { return " , Resposta: "; }
};

class TVOZaBALRinnert : public TVOZaBALClass {
public:
    explicit TVOZaBALRinnert(TVOZaBAL* AOwner);
    plat::Decimal LePeso(int MillisecTimeOut) override;
    plat::Decimal InterpretarRepostaPeso(const QByteArray& aResposta) override;
};

// As Rinnert; a frame cut before its ETX is incomplete (-9), never a weight made of its digits.
class TVOZaBALMuller : public TVOZaBALRinnert {
public:
    explicit TVOZaBALMuller(TVOZaBAL* AOwner);
    plat::Decimal InterpretarRepostaPeso(const QByteArray& aResposta) override;
};

class TVOZaBALSaturno : public TVOZaBALClass {
public:
    explicit TVOZaBALSaturno(TVOZaBAL* AOwner);
    plat::Decimal InterpretarRepostaPeso(const QByteArray& aResposta) override;
};

// The digits come last first.
class TVOZaBALAFTS : public TVOZaBALClass {
public:
    explicit TVOZaBALAFTS(TVOZaBAL* AOwner);
    plat::Decimal InterpretarRepostaPeso(const QByteArray& aResposta) override;
};

// Sends on its own; read again while nothing usable came and time remains. Its cut-out is 7 and 9,
// kept when the scale hands over no positions of its own.
class TVOZaBALLibratek : public TVOZaBALClass {
public:
    explicit TVOZaBALLibratek(TVOZaBAL* AOwner);
    plat::Decimal LePeso(int MillisecTimeOut) override;
    void LeSerial(int MillisecTimeOut) override;
    plat::Decimal InterpretarRepostaPeso(const QByteArray& aResposta) override;

protected:
    QByteArray SeparadorLogResultado() const override { return " , Resposta: "; }
    QByteArray RespostaLogResultado() const override { return fpTextoPeso; }

private:
    QByteArray fpTextoPeso;
};

class TVOZaBALMicheletti : public TVOZaBALClass {
public:
    explicit TVOZaBALMicheletti(TVOZaBAL* AOwner);
    plat::Decimal InterpretarRepostaPeso(const QByteArray& aResposta) override;
};

class TVOZaBALAlfa : public TVOZaBALClass {
public:
    explicit TVOZaBALAlfa(TVOZaBAL* AOwner);
    plat::Decimal InterpretarRepostaPeso(const QByteArray& aResposta) override;
};

class TVOZaBALToledo9091_8530_8540 : public TVOZaBALClass {
public:
    explicit TVOZaBALToledo9091_8530_8540(TVOZaBAL* AOwner);
    plat::Decimal InterpretarRepostaPeso(const QByteArray& aResposta) override;
};

class TVOZaBALWeightechWT1000 : public TVOZaBALClass {
public:
    explicit TVOZaBALWeightechWT1000(TVOZaBAL* AOwner);
    plat::Decimal LePeso(int MillisecTimeOut) override;
    plat::Decimal InterpretarRepostaPeso(const QByteArray& aResposta) override;

protected:
    // The frame's length after the first LF and where its weight starts.
    virtual int TamanhoQuadro() const { return 25; }
    virtual int InicioPeso() const { return 19; }
};

class TVOZaBALMarelCG62XL : public TVOZaBALClass {
public:
    explicit TVOZaBALMarelCG62XL(TVOZaBAL* AOwner);
    plat::Decimal LePeso(int MillisecTimeOut) override;
    plat::Decimal InterpretarRepostaPeso(const QByteArray& aResposta) override;
};

class TVOZaBALWeightechWT3000_ABS : public TVOZaBALWeightechWT1000 {
public:
    explicit TVOZaBALWeightechWT3000_ABS(TVOZaBAL* AOwner);

protected:
    int TamanhoQuadro() const override { return 16; }
    int InicioPeso() const override { return 8; }
};

class TVOZaBALToledo2090N : public TVOZaBALClass {
public:
    explicit TVOZaBALToledo2090N(TVOZaBAL* AOwner);
    plat::Decimal InterpretarRepostaPeso(const QByteArray& aResposta) override;
};

class TVOZaBALToledoBCS21 : public TVOZaBALClass {
public:
    explicit TVOZaBALToledoBCS21(TVOZaBAL* AOwner);
    plat::Decimal InterpretarRepostaPeso(const QByteArray& aResposta) override;
};

// Sends on its own. The status letter is the frame's character after STX.
class TVOZaBALPrecision : public TVOZaBALClass {
public:
    explicit TVOZaBALPrecision(TVOZaBAL* AOwner);
    plat::Decimal LePeso(int MillisecTimeOut) override;
    plat::Decimal InterpretarRepostaPeso(const QByteArray& aResposta) override;
};

class TVOZaBALDigitron_UL : public TVOZaBALClass {
public:
    explicit TVOZaBALDigitron_UL(TVOZaBAL* AOwner);
    plat::Decimal InterpretarRepostaPeso(const QByteArray& aResposta) override;
};
