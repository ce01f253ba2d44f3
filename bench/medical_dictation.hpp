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

// The same kind of consultation with the written accents left out, as a recogniser may
// return it: the accent steps have work on most sentences.
inline constexpr const char* kUnaccentedDictation =
    "paciente femenina de cincuenta y ocho anos de edad quien consulta por cuadro clinico de "
    "tres dias de evolucion consistente en dolor toracico opresivo de intensidad moderada "
    "irradiado al brazo izquierdo coma asociado a disnea de medianos esfuerzos y diaforesis "
    "punto refiere antecedente de hipertension arterial en tratamiento con losartan cincuenta "
    "miligramos cada doce horas y diabetes mellitus tipo dos en manejo con metformina "
    "ochocientos cincuenta miligramos con el almuerzo punto niega alergias a medicamentos punto "
    "y aparte al examen fisico se encuentra alerta orientada y colaboradora coma con presion "
    "arterial de ciento cuarenta sobre noventa frecuencia cardiaca de noventa y dos latidos por "
    "minuto frecuencia respiratoria de dieciocho y saturacion de oxigeno del noventa y cuatro "
    "por ciento al aire ambiente punto cuello sin ingurgitacion yugular punto ruidos cardiacos "
    "ritmicos sin soplos punto "
    "abdomen blando depresible no doloroso a la palpacion sin signos de irritacion peritoneal "
    "punto extremidades sin edemas con pulsos distales presentes y simetricos punto y aparte "
    "el electrocardiograma muestra ritmo sinusal con infradesnivel del segmento st en las "
    "derivaciones de la cara lateral punto se solicita troponina coma "
    "cuadro hematico coma creatinina coma electrolitos y radiografia de torax punto se inicia "
    "acido acetil salicilico trescientos miligramos via oral dosis unica coma atorvastatina "
    "ochenta miligramos punto se indica para cetamol quinientos "
    "miligramos cada ocho horas si presenta dolor punto la paciente tambien refiere insomnio "
    "por lo cual se sugiere valoracion por medicina interna punto y aparte impresion "
    "diagnostica dos puntos sindrome coronario agudo sin elevacion del segmento st coma "
    "hipertension arterial no controlada coma diabetes mellitus tipo dos punto plan dos puntos "
    "hospitalizacion en unidad de cuidados intermedios coma monitoreo cardiaco continuo coma "
    "control de glucometrias cada seis horas coma dieta hiposodica y para diabeticos coma "
    "interconsulta con cardiologia punto "
    "el medico tratante queda atento a los resultados punto";

}  // namespace talmora::bench
