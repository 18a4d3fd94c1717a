// QR codes the other device scans: error correction M, a one-module margin, 320 pixels wide
// (shown at 240 so that they stay sharp).
import QRCode from "qrcode";

export const qrDataUrl = (text: string): Promise<string> =>
  QRCode.toDataURL(text, { errorCorrectionLevel: "M", margin: 1, width: 320 });
