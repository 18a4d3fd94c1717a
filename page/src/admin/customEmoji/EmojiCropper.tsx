// Choose the square of a picture that becomes a 64 x 64 emoji.
import { useEffect, useRef, useState, type PointerEvent as ReactPointerEvent } from "react";
import { Button } from "../../core/widgets";
import { initialSquare, moveSquare, naturalSquare, resizeSquare, shownSize, type Size, type Square } from "./cropMath";

const EMOJI_SIDE = 64;

function drawInto(canvas: HTMLCanvasElement, image: HTMLImageElement, square: Square, shown: Size, natural: Size) {
  const context = canvas.getContext("2d");
  if (!context) return;
  const part = naturalSquare(square, shown, natural);
  context.clearRect(0, 0, EMOJI_SIDE, EMOJI_SIDE);
  context.drawImage(image, part.x, part.y, part.width, part.height, 0, 0, EMOJI_SIDE, EMOJI_SIDE);
}

export function EmojiCropper(props: { picture: Blob; onConfirm: (cropped: Blob, previewUrl: string) => void; onCancel: () => void }) {
  const [source, setSource] = useState<string | null>(null);
  const [natural, setNatural] = useState<Size | null>(null);
  const [square, setSquare] = useState<Square | null>(null);
  const box = useRef<HTMLDivElement>(null);
  const image = useRef<HTMLImageElement>(null);
  const preview = useRef<HTMLCanvasElement>(null);
  const drag = useRef<{ mode: "move" | "resize"; x: number; y: number; start: Square } | null>(null);

  useEffect(() => {
    const url = URL.createObjectURL(props.picture);
    setSource(url);
    return () => URL.revokeObjectURL(url);
  }, [props.picture]);

  const shown = natural ? shownSize(natural, box.current?.clientWidth || 300) : null;

  useEffect(() => {
    if (preview.current && image.current && square && shown && natural) drawInto(preview.current, image.current, square, shown, natural);
  });

  const begin = (mode: "move" | "resize") => (event: ReactPointerEvent) => {
    if (!square) return;
    event.stopPropagation();
    event.preventDefault();
    drag.current = { mode, x: event.clientX, y: event.clientY, start: square };
    (event.target as Element).setPointerCapture?.(event.pointerId);
  };
  const onMove = (event: ReactPointerEvent) => {
    const now = drag.current;
    if (!now || !shown) return;
    const dx = event.clientX - now.x;
    const dy = event.clientY - now.y;
    setSquare(now.mode === "move" ? moveSquare(now.start, dx, dy, shown) : resizeSquare(now.start, dx, dy, shown));
  };
  const end = () => {
    drag.current = null;
  };

  function confirm() {
    if (!image.current || !square || !shown || !natural) return;
    const canvas = document.createElement("canvas");
    canvas.width = EMOJI_SIDE;
    canvas.height = EMOJI_SIDE;
    drawInto(canvas, image.current, square, shown, natural);
    const previewUrl = canvas.toDataURL("image/webp", 0.95);
    canvas.toBlob((blob) => blob && props.onConfirm(blob, previewUrl), "image/webp", 0.95);
  }

  return (
    <div data-testid="emoji-cropper" className="cropper">
      <div ref={box} className="cropper-box">
        {source && (
          <div className="cropper-picture" style={{ width: shown?.width, height: shown?.height }} onPointerMove={onMove} onPointerUp={end}>
            <img
              ref={image}
              src={source}
              alt=""
              draggable={false}
              onLoad={(event) => {
                const size = { width: event.currentTarget.naturalWidth, height: event.currentTarget.naturalHeight };
                setNatural(size);
                setSquare(initialSquare(shownSize(size, box.current?.clientWidth || 300)));
              }}
              className="cropper-image"
              style={{ width: shown?.width, height: shown?.height }}
            />
            {square && (
              <div
                onPointerDown={begin("move")}
                className="cropper-square"
                style={{ left: square.x, top: square.y, width: square.side, height: square.side }}
              >
                <div
                  aria-label="Resize crop"
                  onPointerDown={begin("resize")}
                  className="cropper-handle"
                />
              </div>
            )}
          </div>
        )}
      </div>
      <div className="cropper-side">
        <span className="muted-text">Preview</span>
        <canvas ref={preview} width={EMOJI_SIDE} height={EMOJI_SIDE} className="cropper-preview" />
        <span className="muted-text">64 × 64</span>
        <Button tone="primary" onClick={confirm} disabled={!square}>
          Confirm crop
        </Button>
        <Button onClick={props.onCancel}>Cancel</Button>
      </div>
    </div>
  );
}
