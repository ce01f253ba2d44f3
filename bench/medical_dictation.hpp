#pragma once
// The 300-word medical dictation that the text benchmarks process.

namespace talmora::bench {

// A consultation note as the recogniser returns it: spoken punctuation, numbers in
// words, split words and one template call.
inline constexpr const char* kDictation =
    "paciente femenina de cincuenta y ocho años que consulta por cuadro de tres días de "
    "evolución consistente en cefalea holocraneana punto y seguido refiere antecedente de "
    "hta en tratamiento con losartan cincuenta miligramos cada doce horas y diabetes "
    "mellitus tipo dos en manejo con met formina ochocientos cincuenta miligramos dos "
    "veces al día punto y aparte al examen físico tensión arterial ciento sesenta sobre "
    "noventa y cinco frecuencia cardiaca ochenta y dos latidos por minuto temperatura de "
    "treinta y seis coma ocho grados saturación de noventa y cuatro por ciento peso "
    "setenta y dos kilos talla un metro con sesenta punto y aparte se solicitan para "
    "clínicos hemograma glucemia creatinina y perfil lipídico con ldl y hdl además "
    "electro cardiograma de doce derivaciones punto y seguido se descarta pre eclampsia "
    "por edad punto y aparte plan dos puntos nueva línea uno coma ajustar losartan a cien "
    "miligramos al día nueva línea dos coma acetaminofen quinientos miligramos cada ocho "
    "horas si hay dolor nueva línea tres coma control en la ips el quince de marzo a las "
    "ocho y treinta de la mañana punto y aparte se explica a la paciente y a su hija los "
    "signos de alarma abrir comillas dolor torácico dificultad para respirar o pérdida de "
    "la fuerza cerrar comillas y se indica consultar por urgencias de presentarse punto y "
    "seguido se entrega fórmula médica y orden de laboratorios punto y aparte plantilla "
    "control prenatal punto y aparte correo de contacto maria punto lopez arroba clinica "
    "punto com punto y aparte nota adicional dos puntos la paciente trae rayos x de tórax "
    "del mes pasado sin hallazgos patológicos punto y seguido se anota en la historia que "
    "el índice tabáquico es de diez paquetes año punto y aparte se programa nueva cita en "
    "un mes con resultados punto final";

}  // namespace talmora::bench
