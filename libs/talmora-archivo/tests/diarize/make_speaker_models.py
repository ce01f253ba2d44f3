"""Makes two tiny ONNX models that the diarization library accepts, for tests.

segmentacion.onnx: a pyannote-style segmentation model whose local speakers are pure
tones: 400 Hz is local speaker 0, 1600 Hz speaker 1, 3600 Hz speaker 2, silence class 0.
huella.onnx: a voice-print model whose print is the mean log-mel spectrum minus its own
mean, so tones of different pitch get unlike prints.

Each also comes without its metadata ("_sin_metadatos"), as a model the library must
never be given.

Usage: make_speaker_models.py OUTPUT_DIR
"""
import os
import sys

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

RATE = 16000
KERNEL = 400
SHIFT = 160
TONES = [400.0, 1600.0, 3600.0]


def metadata(model, values):
    for key, value in values.items():
        prop = model.metadata_props.add()
        prop.key = key
        prop.value = str(value)


def finish(graph, values, path, bare_path=None):
    model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", 13)])
    model.ir_version = 8
    metadata(model, values)
    onnx.checker.check_model(model)
    onnx.save(model, path)
    if bare_path:
        # The same graph without the keys the library needs: it would end the process.
        del model.metadata_props[:]
        onnx.save(model, bare_path)


def segmentation(path, bare_path):
    speakers = len(TONES)
    classes = 1 + speakers + speakers * (speakers - 1) // 2
    t = np.arange(KERNEL) / RATE
    hann = np.hanning(KERNEL)
    filters = []
    for f in TONES:
        filters.append(hann * np.cos(2 * np.pi * f * t) * 4 / KERNEL)
        filters.append(hann * np.sin(2 * np.pi * f * t) * 4 / KERNEL)
    weights = np.array(filters, dtype=np.float32).reshape(2 * speakers, 1, KERNEL)
    mix = np.zeros((2 * speakers, classes), dtype=np.float32)
    for s in range(speakers):
        mix[2 * s, 1 + s] = 1.0
        mix[2 * s + 1, 1 + s] = 1.0
    bias = np.full(classes, -1e4, dtype=np.float32)
    bias[0] = 1e-3
    bias[1 : 1 + speakers] = 0.0
    nodes = [
        helper.make_node("Conv", ["x", "w"], ["c"], strides=[SHIFT], kernel_shape=[KERNEL]),
        helper.make_node("Mul", ["c", "c"], ["p"]),
        helper.make_node("Transpose", ["p"], ["pt"], perm=[0, 2, 1]),
        helper.make_node("MatMul", ["pt", "m"], ["s"]),
        helper.make_node("Add", ["s", "b"], ["y"]),
    ]
    graph = helper.make_graph(
        nodes,
        "segmentacion",
        [helper.make_tensor_value_info("x", TensorProto.FLOAT, ["N", 1, "T"])],
        [helper.make_tensor_value_info("y", TensorProto.FLOAT, ["N", "F", classes])],
        [numpy_helper.from_array(weights, "w"), numpy_helper.from_array(mix, "m"),
         numpy_helper.from_array(bias, "b")],
    )
    finish(graph, {
        "model_type": "pyannote-segmentation-3.0",
        "sample_rate": RATE,
        "window_size": 2 * RATE,
        "receptive_field_size": KERNEL,
        "receptive_field_shift": SHIFT,
        "num_speakers": speakers,
        "powerset_max_classes": 2,
        "num_classes": classes,
    }, path, bare_path)


def voice_print(path, bare_path):
    nodes = [
        helper.make_node("ReduceMean", ["x"], ["avg"], axes=[1], keepdims=0),
        helper.make_node("ReduceMean", ["avg"], ["level"], axes=[1], keepdims=1),
        helper.make_node("Sub", ["avg", "level"], ["y"]),
    ]
    graph = helper.make_graph(
        nodes,
        "huella",
        [helper.make_tensor_value_info("x", TensorProto.FLOAT, ["N", "T", 80])],
        [helper.make_tensor_value_info("y", TensorProto.FLOAT, ["N", 80])],
    )
    finish(graph, {
        "framework": "wespeaker",
        "output_dim": 80,
        "sample_rate": RATE,
        "normalize_samples": 1,
        "language": "es",
    }, path, bare_path)


if __name__ == "__main__":
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    segmentation(os.path.join(out, "segmentacion.onnx"),
                 os.path.join(out, "segmentacion_sin_metadatos.onnx"))
    voice_print(os.path.join(out, "huella.onnx"), os.path.join(out, "huella_sin_metadatos.onnx"))
