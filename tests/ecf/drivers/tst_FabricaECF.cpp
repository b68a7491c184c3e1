// The component's table of models as the driver libraries fill it: each model makes its own class
// with the constructor's settings (model text, RFD identifier, columns, code page, flags) and the
// port object's line as that printer needs it.
#include <VOZaDevice.h>
#include <VOZaECF.h>
#include <VOZaECFBematech.h>
#include <VOZaECFDaruma.h>
#include <VOZaECFDataRegis.h>
#include <VOZaECFDrivers.h>
#include <VOZaECFEpson.h>
#include <VOZaECFEscECF.h>
#include <VOZaECFFiscNET.h>
#include <VOZaECFICash.h>
#include <VOZaECFMecaf.h>
#include <VOZaECFNCR.h>
#include <VOZaECFNaoFiscal.h>
#include <VOZaECFQuattro.h>
#include <VOZaECFSchalter.h>
#include <VOZaECFSweda.h>
#include <VOZaECFSwedaSTX.h>
#include <VOZaECFUrano.h>
#include <VOZaECFYanco.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The dynamic type of the component's driver (read apart: typeid of a call's result evaluates it).
const std::type_info& tipoDoDriver(const TVOZaECF& ecf)
{
    // ECF() hands back a base-class pointer, so typeid has to be applied to the object it points
    // to: on the pointer itself it would name TVOZaECFClass whatever the model. A null pointer
    // here makes typeid throw std::bad_typeid.
    const TVOZaECFClass* driver = ecf.ECF();
    return typeid(*driver);
}

// True for T and for anything derived from T, false for a null pointer. Each row of the table
// below stores one instantiation, which puts a different type check in each row behind a single
// function signature.
template <class T>
bool eh(const TVOZaECFClass* d)
{
    return dynamic_cast<const T*>(d) != nullptr;
}

TEST(FabricaECF, CadaModeloCriaSeuDriverComAsDefinicoesDoConstrutor)
{
    // Registration has to come before the first SetModelo of a real model. Both tests call it, so
    // either can run alone under a filter, and a run of the two registers twice in one process.
    RegistrarDriversECF();
    // Rows are filled by position, and the last three fields are all bool, so swapping two of them
    // still compiles. The Bematech row ends in true, false, true: hardware flow on, neither MFD
    // nor thermal, consumer identified in the footer.
    const struct {
        TVOZaECFModelo modelo;
        std::function<bool(const TVOZaECFClass*)> classe;
        const char* modeloStr;
        const char* rfdid;
        int colunas;
        int pagina;
        int baud;
        TVOZaSerialParity paridade;
        TVOZaHandShake handShake;
        // True in exactly the rows whose handshake is hsRTS_CTS; the hsDTR_DSR and hsNenhum rows
        // expect false.
        bool hardFlow;
        // One field checked against both MFD() and Termica(), which agree for each model listed. A
        // model where they differ needs two fields.
        bool mfdTermica;
        bool consumidorRodape;
    } casos[] = {
        {ecfNaoFiscal, eh<TVOZaECFNaoFiscal>, "NaoFiscal", "", 48, 0, 9600, pNone, hsRTS_CTS, true, false, false},
        {ecfBematech, eh<TVOZaECFBematech>, "Bematech", "BE", 48, 850, 9600, pNone, hsRTS_CTS, true, false, true},
        {ecfSweda, eh<TVOZaECFSweda>, "Sweda", "SW", 40, 0, 9600, pNone, hsDTR_DSR, false, false, false},
        {ecfDaruma, eh<TVOZaECFDaruma>, "Daruma", "DR", 48, 28591, 9600, pNone, hsRTS_CTS, true, false, true},
        {ecfSchalter, eh<TVOZaECFSchalter>, "Schalter", "SC", 48, 0, 9600, pEven, hsRTS_CTS, true, false, false},
        {ecfMecaf, eh<TVOZaECFMecaf>, "Mecaf", "", 40, 0, 9600, pNone, hsRTS_CTS, true, false, false},
        {ecfYanco, eh<TVOZaECFYanco>, "Yanco", "YA", 48, 0, 9600, pNone, hsRTS_CTS, true, false, false},
        {ecfDataRegis, eh<TVOZaECFDataRegis>, "DataRegis", "DT", 40, 0, 9600, pNone, hsDTR_DSR, false, false, false},
        {ecfUrano, eh<TVOZaECFUrano>, "Urano", "UR", 48, 0, 9600, pNone, hsRTS_CTS, true, false, false},
        {ecfICash, eh<TVOZaECFICash>, "ICash", "IC", 48, 0, 9600, pNone, hsNenhum, false, false, true},
        {ecfQuattro, eh<TVOZaECFQuattro>, "Quattro", "QT", 40, 0, 9600, pNone, hsDTR_DSR, false, false, false},
        {ecfFiscNET, eh<TVOZaECFFiscNET>, "FiscNET", "", 57, 850, 115200, pEven, hsRTS_CTS, true, true, true},
        // the Epson printer tells its width at activation
        {ecfEpson, eh<TVOZaECFEpson>, "Epson", "EP", -1, 850, 38400, pNone, hsDTR_DSR, false, true, true},
        {ecfNCR, eh<TVOZaECFNCR>, "NCR 7167/7197", "", 48, 0, 115200, pNone, hsNenhum, false, true, true},
        {ecfSwedaSTX, eh<TVOZaECFSwedaSTX>, "SWEDA", "SW", 48, 1252, 9600, pNone, hsDTR_DSR, false, false, true},
        {ecfEscECF, eh<TVOZaECFEscECF>, "EscECF", "", 48, 1252, 9600, pNone, hsDTR_DSR, false, true, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(NomeModeloECF(c.modelo).toStdString());
        TVOZaECF ecf;
        // a line left by another printer must not leak into this one's
        ecf.Device()->SetBaud(4800);
        // No row expects 4800 baud, odd parity, two stop bits or 7 data bits, so a setting the
        // model change leaves untouched fails its check below.
        ecf.Device()->SetParity(pOdd);
        ecf.Device()->SetStop(s2);
        ecf.Device()->SetData(7);
        ecf.SetModelo(c.modelo);
        EXPECT_EQ(ecf.Modelo(), c.modelo);
        EXPECT_TRUE(c.classe(ecf.ECF()));
        // The way back from driver to component must give this very object, hence the comparison
        // of addresses.
        EXPECT_EQ(ComponenteDonoECF(ecf.ECF()), &ecf);
        EXPECT_EQ(ecf.ModeloStr(), QString::fromUtf8(c.modeloStr));
        EXPECT_EQ(ecf.RFDID(), QString::fromLatin1(c.rfdid));
        EXPECT_EQ(ecf.Colunas(), c.colunas);
        EXPECT_EQ(ecf.PaginaDeCodigo(), c.pagina);
        EXPECT_EQ(ecf.MFD(), c.mfdTermica);
        EXPECT_EQ(ecf.Termica(), c.mfdTermica);
        EXPECT_EQ(ecf.IdentificaConsumidorRodape(), c.consumidorRodape);
        const TVOZaDevice& d = *ecf.Device();
        EXPECT_EQ(d.Baud(), c.baud);
        EXPECT_EQ(d.Parity(), c.paridade);
        // Stop and data bits are the same for all the models, 1 and 8, so they are not fields of
        // the table.
        EXPECT_EQ(d.Stop(), s1);
        EXPECT_EQ(d.Data(), 8);
        EXPECT_EQ(d.HandShake(), c.handShake);
        EXPECT_EQ(d.HardFlow(), c.hardFlow);
        // the port name is the terminal's, never the driver's
        EXPECT_EQ(ecf.Porta(), QStringLiteral("COM1"));
    }
}

TEST(FabricaECF, ModelosSemDriverProprio)
{
    RegistrarDriversECF();
    TVOZaECF ecf;
    // a new component is the bare driver of no model
    EXPECT_EQ(ecf.Modelo(), ecfNenhum);
    // An exact type match is needed here: eh<TVOZaECFClass> would accept any driver derived from
    // the base.
    EXPECT_EQ(tipoDoDriver(ecf), typeid(TVOZaECFClass));
    EXPECT_EQ(ecf.ModeloStr(), QStringLiteral("Não Definido"));

    ecf.SetModelo(ecfDaruma);
    // Kept to show below that a refused model leaves this same driver object in place, not just
    // another of the same class.
    TVOZaECFClass* daruma = ecf.ECF();
    const struct {
        // An int, because 18 and -1 are refused as invalid models and are cast to the enum only at
        // the call.
        int modelo;
        const char* mensagem;
    } casos[] = {
        {int(ecfECFVirtual), "VOZaECF.ECFVirtual não foi atribuido"},
        {18, "Modelo de ECF inválido: 18"},
        {-1, "Modelo de ECF inválido: -1"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.modelo);
        try {
            ecf.SetModelo(TVOZaECFModelo(c.modelo));
            // Reached only if SetModelo returns normally. It records a failure without leaving the
            // loop, so the state checks and the remaining cases still run.
            ADD_FAILURE() << "no error";
        } catch (const EVOZaECFErro& e) {
            EXPECT_EQ(e.mensagem(), QString::fromUtf8(c.mensagem));
        }
        // Checked after each refusal in turn, so the three failed calls together must leave both
        // the driver and the model number as Daruma set them.
        EXPECT_EQ(ecf.ECF(), daruma);
        EXPECT_EQ(ecf.Modelo(), ecfDaruma);
    }
    // back to no model: the bare driver again
    ecf.SetModelo(ecfNenhum);
    EXPECT_EQ(tipoDoDriver(ecf), typeid(TVOZaECFClass));
}

}  // namespace
