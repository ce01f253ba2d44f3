import { useEffect, useState } from 'react';
import { getSettings } from '../bridge/commands';
import { openDataPortal } from '../provider';

/** What the program records, sends, downloads and keeps; fixed texts. */
export function PrivacyScreen({ appName }: { appName: string }) {
  const [donating, setDonating] = useState(false);
  useEffect(() => {
    let active = true;
    getSettings().then(
      (settings) => {
        if (active) setDonating(settings?.voiceDonation === true);
      },
      () => {},
    );
    return () => {
      active = false;
    };
  }, []);

  return (
    <>
      <h1>Privacidad</h1>
      <span className="seal">Transcripción con OpenAI · nada se guarda</span>
      <p className="lead">
        {`${appName} graba su voz solo mientras usted sostiene el atajo. Al soltarlo, el audio viaja cifrado al servidor de ${appName} y de ahí a OpenAI, que lo transcribe y devuelve el texto. ${appName} no guarda el audio ni el texto, y según la política de datos que OpenAI publica para su servicio de transcripción, OpenAI tampoco. La corrección, la revisión de términos clínicos y el resumen de grabaciones se hacen dentro de este equipo.`}
      </p>
      {donating ? (
        <p className="message">
          {`Usted aceptó donar su voz: esa autorización ya no se usa (${appName} dejó de entrenar un motor propio). Puede retirarla en «Done su voz».`}
        </p>
      ) : null}
      <section className="card">
        <h2>Lo que nunca se guarda</h2>
        <ul className="list">
          <li>
            Su voz: el audio vive solo en la memoria; al transcribirse se borra. Nunca se guarda en el disco de este
            equipo ni en un servidor.
          </li>
          <li>{`Lo que dicta: el texto se escribe en su programa y ${appName} no conserva copia ni historial.`}</li>
          <li>
            En OpenAI: su servicio de transcripción no conserva el audio ni el texto (no los retiene para vigilancia
            de abuso, según su política de datos).
          </li>
          <li>El portapapeles: la aplicación nunca lo usa, así que no queda nada copiado.</li>
          <li>Los registros técnicos: solo anotan eventos y tiempos, jamás palabras ni audio.</li>
          <li>
            Las grabaciones que transcribe: se leen desde su archivo, por partes y solo en memoria; solo se envía la
            voz, no las pausas largas. La transcripción y el resumen quedan solo en memoria hasta que usted los
            escribe en su documento o los guarda donde elija.
          </li>
        </ul>
      </section>
      <section className="card">
        <h2>Lo que sí se guarda en este equipo</h2>
        <ul className="list">
          <li>Sus preferencias (especialidad y ajustes).</li>
          <li>
            Su diccionario personal: solo las palabras que usted agregó o corrigió. Sus palabras viajan con cada
            dictado como vocabulario, para que se escriban como usted las escribe. Puede exportarlo o borrarlo.
          </li>
          <li>Sus plantillas: el nombre y el texto de cada una.</li>
        </ul>
      </section>
      <section className="card">
        <h2>Conexión a internet</h2>
        <ul className="list">
          <li>Dictar y transcribir grabaciones necesitan internet. Sin conexión, la aplicación lo avisa y no transcribe.</li>
          <li>
            Se envía: el audio de cada dictado al soltar el atajo y la voz de las grabaciones que transcribe; y las
            palabras de su diccionario personal.
          </li>
          <li>
            Se descargan una vez: las tildes por contexto (LanguageTool, unos 150 MB) y los modelos para reconocer
            quién habla en las grabaciones. El modelo del resumen de grabaciones (unos 2,7 GB) se descarga la
            primera vez que pide un resumen; los tres funcionan dentro de este equipo.
          </li>
        </ul>
      </section>
      <section className="card">
        <h2>Su responsabilidad como profesional</h2>
        <p className="hint">
          Revise siempre el texto antes de guardarlo o firmarlo, también las transcripciones y los resúmenes de
          grabaciones. Las marcas de color sobre medicamentos, enfermedades, partes del cuerpo, exámenes y
          procedimientos le ayudan a hacerlo, pero no reemplazan su revisión.
        </p>
      </section>
      <section className="card">
        <h2>Fuentes de las listas médicas</h2>
        <ul className="list">
          <li>
            {`Medicamentos y nombres comerciales: Código Único de Medicamentos vigentes, INVIMA (${openDataPortal}). Licencia CC BY-SA 4.0.`}
          </li>
          <li>
            Procedimientos y exámenes: Clasificación Única de Procedimientos en Salud (CUPS), tabla de referencia de
            SISPRO, Ministerio de Salud y Protección Social. Tabla pública (Ley 1712 de 2014), sin licencia abierta
            explícita.
          </li>
          <li>
            Enfermedades: tabla de referencia CIE-10 de SISPRO, Ministerio de Salud y Protección Social, con el texto
            de la CIE-10 de la OMS/OPS. Tabla pública (Ley 1712 de 2014), sin licencia abierta explícita.
          </li>
          <li>
            Partes del cuerpo: escritas a mano, con los sitios del cuerpo que nombran la CIE-10 y la CUPS.
          </li>
          <li>Ortografía: diccionario es_CO de RLA-ES (MPL 1.1).</li>
        </ul>
        <p className="hint">
          Las listas se adaptaron a nombres cortos, como se dictan, y se completaron con nombres de uso diario escritos
          a mano. Solo sirven para señalar términos que usted debe revisar.
        </p>
      </section>
    </>
  );
}
